using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;
using UnityEditor;
using UnityEngine;

namespace StandInEngine
{
    // What a Unity player or the editor does with a script domain: loads its
    // assemblies, runs the [RuntimeInitializeOnLoadMethod] methods in Unity's order,
    // then a frame per call. Lives in the domain a script reload unloads.
    public sealed class Player : MarshalByRefObject
    {
        public const int Running = -1;
        public const int ReloadRequested = -2;

        static readonly RuntimeInitializeLoadType[] order =
        {
            RuntimeInitializeLoadType.SubsystemRegistration,
            RuntimeInitializeLoadType.AfterAssembliesLoaded,
            RuntimeInitializeLoadType.BeforeSplashScreen,
            RuntimeInitializeLoadType.BeforeSceneLoad,
            RuntimeInitializeLoadType.AfterSceneLoad,
        };

        bool editor;
        bool unfocused;
        DateTime started;

        public void Boot(string[] assemblyPaths, bool inEditor)
        {
            var output = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
            output.AutoFlush = true;
            Console.SetOut(output);
            editor = inEditor;
            started = DateTime.UtcNow;
            Application.isEditor = editor;
            Application.platform = editor ? RuntimePlatform.LinuxEditor : RuntimePlatform.LinuxPlayer;
            List<Assembly> assemblies = assemblyPaths.Select(Assembly.LoadFrom).ToList();
            if (editor)
            {
                foreach (Type type in assemblies.SelectMany(a => a.GetTypes()))
                {
                    if (type.IsDefined(typeof(InitializeOnLoadAttribute), false))
                    {
                        RuntimeHelpers.RunClassConstructor(type.TypeHandle);
                    }
                }
                EditorApplication.Raise(PlayModeStateChange.ExitingEditMode);
            }
            Application.isPlaying = true;
            var methods = assemblies.SelectMany(a => a.GetTypes())
                .SelectMany(t => t.GetMethods(BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic))
                .Select(m => new { Method = m, Attribute = m.GetCustomAttributes(typeof(RuntimeInitializeOnLoadMethodAttribute), false)
                    .Cast<RuntimeInitializeOnLoadMethodAttribute>().FirstOrDefault() })
                .Where(x => x.Attribute != null)
                .ToList();
            foreach (RuntimeInitializeLoadType stage in order)
            {
                foreach (var x in methods.Where(x => x.Attribute.loadType == stage))
                {
                    x.Method.Invoke(null, null);
                }
            }
            if (editor)
            {
                EditorApplication.Raise(PlayModeStateChange.EnteredPlayMode);
            }
        }

        // One frame; the exit code once the game has quit, or Running or ReloadRequested.
        // The editor ticks first; while it is unfocused, play mode runs no frame unless
        // the project has Run In Background on, as in Unity. It loses the focus once the
        // first frame has run: the flow that frame starts opens a window or the browser,
        // which takes the focus, and a run ends with its flow.
        public int Frame(float deltaTime)
        {
            Time.realtimeSinceStartup = (float)(DateTime.UtcNow - started).TotalSeconds;
            if (editor)
            {
                EditorApplication.RaiseUpdate();
                if (!unfocused && Time.frameCount > 0)
                {
                    unfocused = true;
                    Console.WriteLine("editor unfocused");
                }
            }
            if (!editor || !unfocused || Application.runInBackground)
            {
                Time.frameCount++;
                Time.deltaTime = deltaTime;
                Time.unscaledDeltaTime = deltaTime;
                World.Frame();
            }
            if (Application.quitCode != null)
            {
                Application.RaiseQuitting();
                if (editor)
                {
                    EditorApplication.Raise(PlayModeStateChange.ExitingPlayMode);
                }
                return Application.quitCode.Value;
            }
            return EditorUtility.reloadRequested ? ReloadRequested : Running;
        }

        // The editor tells the scripts before it unloads their domain.
        public void BeforeReload()
        {
            AssemblyReloadEvents.RaiseBefore();
        }

        // A domain that lives as long as the editor keeps it.
        public override object InitializeLifetimeService()
        {
            return null;
        }
    }
}
