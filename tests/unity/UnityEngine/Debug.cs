using System;

namespace UnityEngine
{
    // The console: one line per entry on standard output, with its kind in front.
    public static class Debug
    {
        public static void Log(object message) { Write("log", message); }
        public static void LogWarning(object message) { Write("warning", message); }
        public static void LogError(object message) { Write("error", message); }
        public static void LogException(Exception exception) { Write("exception", exception); }
        public static void LogFormat(string format, params object[] args) { Write("log", string.Format(format, args)); }
        public static void LogWarningFormat(string format, params object[] args) { Write("warning", string.Format(format, args)); }
        public static void LogErrorFormat(string format, params object[] args) { Write("error", string.Format(format, args)); }

        static void Write(string kind, object message)
        {
            Console.WriteLine(kind + ": " + (message ?? "Null").ToString().Replace("\n", "\\n"));
        }
    }
}
