using UnityEngine;

namespace Parlevo.Internal
{
    // Keeps Application.runInBackground on while a window flow runs in a player: with it
    // off, Unity stops calling Update once our window takes the focus, nothing pumps, and
    // the window freezes. The game's own setting comes back with the last flow's outcome.
    // In the editor the setting is the project's own (play mode writes it to
    // ProjectSettings), so it is left alone there: the editor's tick pumps instead.
    // Messages carry no request id, so each outcome ends the oldest open flow of its kind.
    static class WindowFlows
    {
        static readonly int[] open = new int[4];
        static int total;
        static bool gameSetting;

        internal static void Begin(WindowFlow flow)
        {
            if (Application.isEditor)
            {
                return;
            }
            if (total == 0)
            {
                gameSetting = Application.runInBackground;
                Application.runInBackground = true;
            }
            open[(int)flow]++;
            total++;
        }

        internal static void End(WindowFlow flow)
        {
            if (open[(int)flow] == 0)
            {
                return;
            }
            open[(int)flow]--;
            total--;
            if (total == 0)
            {
                Application.runInBackground = gameSetting;
            }
        }

        // Ends every open flow of the kind: their outcomes will not come.
        internal static void EndAll(WindowFlow flow)
        {
            while (open[(int)flow] > 0)
            {
                End(flow);
            }
        }

        // Gives the game its setting back and forgets every open flow.
        internal static void Reset()
        {
            if (total > 0)
            {
                Application.runInBackground = gameSetting;
            }
            System.Array.Clear(open, 0, open.Length);
            total = 0;
        }
    }
}
