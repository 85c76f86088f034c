using Parlevo.Internal;
using UnityEditor;

namespace Parlevo.Editor
{
    // A script reload or the end of play mode drains the plug-in and resets the runtime,
    // so nothing of the old scripts is left running; messages that arrive meanwhile wait
    // in the bridge for the next play session. The editor's tick keeps a play session's
    // flows going while the editor is unfocused.
    [InitializeOnLoad]
    static class ParlevoEditorHooks
    {
        static ParlevoEditorHooks()
        {
            EditorApplication.update += MessagePump.EditorTick;
            AssemblyReloadEvents.beforeAssemblyReload += Lifecycle.Shutdown;
            EditorApplication.playModeStateChanged += state =>
            {
                if (state == PlayModeStateChange.ExitingPlayMode)
                {
                    Lifecycle.Shutdown();
                }
            };
        }
    }
}
