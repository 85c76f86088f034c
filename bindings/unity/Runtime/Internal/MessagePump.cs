using System;
using UnityEngine;

namespace Parlevo.Internal
{
    // The hidden object that runs the plug-in every frame: _parlevoPump, then the events
    // of whatever the bridge holds, all on the main thread inside this Update. In the
    // editor the editor's own tick takes over while play mode runs no frames.
    sealed class MessagePump : MonoBehaviour
    {
        static MessagePump current;
        static int tickFrame = -1;

        // Made at start-up and again whenever a call finds it gone; play mode only.
        internal static void Ensure()
        {
            if (current != null || !Application.isPlaying || !Native.Supported)
            {
                return;
            }
            var holder = new GameObject("Parlevo");
            holder.hideFlags = HideFlags.HideInHierarchy;
            DontDestroyOnLoad(holder);
            current = holder.AddComponent<MessagePump>();
        }

        // Runs the plug-in and delivers once more, then goes; later messages wait in the bridge.
        internal static void Shutdown()
        {
            if (current != null)
            {
                PumpOnce();
                Destroy(current.gameObject);
                current = null;
            }
            WindowFlows.Reset();
        }

        internal static void Forget()
        {
            current = null;
            tickFrame = -1;
        }

        // EditorApplication.update: it goes on while the editor is unfocused, when play mode
        // runs no frames unless the project has Run In Background on. A flow's window or the
        // browser takes the focus, so the tick pumps whenever no frame has run since the last.
        internal static void EditorTick()
        {
            if (current == null || Time.frameCount != tickFrame)
            {
                tickFrame = Time.frameCount;
                return;
            }
            if (!PumpOnce())
            {
                Destroy(current.gameObject);
            }
        }

        void Update()
        {
            if (!PumpOnce())
            {
                Destroy(gameObject);
            }
        }

        void OnDestroy()
        {
            if (current == this)
            {
                current = null;
            }
        }

        static bool PumpOnce()
        {
            try
            {
                NativeMethods._parlevoPump();
                HostMessages.Deliver();
                return true;
            }
            catch (DllNotFoundException e)
            {
                Debug.LogException(e);
                return false;
            }
        }
    }
}
