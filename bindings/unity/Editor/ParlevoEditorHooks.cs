using Parlevo.Internal;
using UnityEditor;

namespace Parlevo.Editor
{
    // A script reload or the end of play mode drains the plug-in and resets the runtime,
    // so nothing of the old scripts is left running; messages that arrive meanwhile wait
    // in the bridge for the next play session.
    [InitializeOnLoad]
    static class ParlevoEditorHooks
    {
        static ParlevoEditorHooks()
        {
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
