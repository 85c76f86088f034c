using System;
using UnityEngine;

namespace Parlevo.Internal
{
    // Where the native side exists and whether it loaded. Elsewhere every call logs once
    // and does nothing, so a game that also builds for other platforms still runs.
    static class Native
    {
        static bool reported;

        internal static bool Supported
        {
            get
            {
                return Application.platform == RuntimePlatform.LinuxPlayer
                    || Application.platform == RuntimePlatform.LinuxEditor;
            }
        }

        // Runs one native call on the main thread; false when it could not run.
        internal static bool Call(string what, Action call)
        {
            if (!Supported)
            {
                Report(what + ": Parlevo has no native side on " + Application.platform);
                return false;
            }
            try
            {
                call();
            }
            catch (DllNotFoundException e)
            {
                Report(what + ": " + e.Message);
                return false;
            }
            catch (EntryPointNotFoundException e)
            {
                Report(what + ": " + e.Message);
                return false;
            }
            MessagePump.Ensure();
            return true;
        }

        static void Report(string line)
        {
            if (!reported)
            {
                reported = true;
                Debug.LogWarning(line);
            }
        }

        internal static void ResetStatics()
        {
            reported = false;
        }
    }
}
