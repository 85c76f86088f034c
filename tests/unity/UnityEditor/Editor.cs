using System;
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("StandInEngine")]

namespace UnityEditor
{
    [AttributeUsage(AttributeTargets.Class)]
    public class InitializeOnLoadAttribute : Attribute
    {
    }

    public static class AssemblyReloadEvents
    {
        public delegate void AssemblyReloadCallback();

        public static event AssemblyReloadCallback beforeAssemblyReload;

        internal static void RaiseBefore() { if (beforeAssemblyReload != null) beforeAssemblyReload(); }
    }

    public enum PlayModeStateChange
    {
        EnteredEditMode,
        ExitingEditMode,
        EnteredPlayMode,
        ExitingPlayMode,
    }

    public static class EditorApplication
    {
        public delegate void CallbackFunction();

        // Unity's own is a field, not an event: the editor's tick, focused or not.
        public static CallbackFunction update;

        public static event Action<PlayModeStateChange> playModeStateChanged;

        internal static void RaiseUpdate()
        {
            if (update != null) update();
        }

        internal static void Raise(PlayModeStateChange change)
        {
            if (playModeStateChanged != null) playModeStateChanged(change);
        }
    }

    public static class EditorUtility
    {
        internal static bool reloadRequested;

        public static void RequestScriptReload() { reloadRequested = true; }
    }
}
