using UnityEngine;

namespace Parlevo.Internal
{
    // Start-up and reset, as Unity orders them. With domain reload off, statics live on
    // from the last play session: they are reset before anything of the game runs.
    static class Lifecycle
    {
        [RuntimeInitializeOnLoadMethod(RuntimeInitializeLoadType.SubsystemRegistration)]
        static void ResetStatics()
        {
            WindowFlows.Reset();
            MessagePump.Forget();
            Native.ResetStatics();
            Facebook.ResetStatics();
            Twitter.ResetStatics();
            Sharing.ResetStatics();
        }

        [RuntimeInitializeOnLoadMethod(RuntimeInitializeLoadType.BeforeSceneLoad)]
        static void Start()
        {
            MessagePump.Ensure();
        }

        // Before a script reload and on leaving play mode: deliver what is there, give
        // back runInBackground, and hold no object that the reload would leave behind.
        internal static void Shutdown()
        {
            MessagePump.Shutdown();
        }
    }
}
