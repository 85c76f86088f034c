using System;
using System.Diagnostics;
using System.IO;
using System.Runtime.InteropServices;
using System.Threading;
using StandInEngine;

// The engine's executable, run as Game.x86_64 (a player) or as Unity (the editor).
// The editor is a GTK application: it starts GTK on its main thread before any script
// runs and iterates the default GLib context every frame and while scripts reload.
// Usage: <exe> StandIn.exe player|editor MANAGED_DIR ASSEMBLY...
static class Program
{
    const double FrameSeconds = 1.0 / 60;
    // Frames the editor spends reloading scripts, its own loop still running.
    const int ReloadFrames = 30;

    [DllImport("libgtk-3.so.0")]
    static extern bool gtk_init_check(IntPtr argc, IntPtr argv);

    [DllImport("libglib-2.0.so.0")]
    static extern bool g_main_context_iteration(IntPtr context, bool mayBlock);

    static int Main(string[] args)
    {
        bool editor = args[0] == "editor";
        string managed = args[1];
        string[] assemblies = new string[args.Length - 2];
        Array.Copy(args, 2, assemblies, 0, assemblies.Length);
        if (editor && !gtk_init_check(IntPtr.Zero, IntPtr.Zero))
        {
            Console.Error.WriteLine("stand-in editor: no display");
            return 3;
        }
        for (int boot = 1; ; boot++)
        {
            var setup = new AppDomainSetup { ApplicationBase = managed };
            AppDomain domain = AppDomain.CreateDomain("Unity Child Domain " + boot, null, setup);
            domain.SetData("standin.boot", boot);
            var player = (Player)domain.CreateInstanceFromAndUnwrap(
                Path.Combine(managed, "StandInEngine.dll"), typeof(Player).FullName);
            player.Boot(assemblies, editor);
            int outcome = RunFrames(player, editor);
            if (outcome != Player.ReloadRequested)
            {
                return outcome;
            }
            player.BeforeReload();
            AppDomain.Unload(domain);
            for (int i = 0; i < ReloadFrames; i++)
            {
                IterateGLib();
                Thread.Sleep(TimeSpan.FromSeconds(FrameSeconds));
            }
        }
    }

    static int RunFrames(Player player, bool editor)
    {
        var clock = Stopwatch.StartNew();
        double last = 0;
        for (long frame = 1; ; frame++)
        {
            if (editor)
            {
                IterateGLib();
            }
            double now = clock.Elapsed.TotalSeconds;
            int outcome = player.Frame((float)(now - last));
            last = now;
            if (outcome != Player.Running)
            {
                return outcome;
            }
            double wait = frame * FrameSeconds - clock.Elapsed.TotalSeconds;
            if (wait > 0)
            {
                Thread.Sleep(TimeSpan.FromSeconds(wait));
            }
        }
    }

    static void IterateGLib()
    {
        for (int i = 0; i < 1000 && g_main_context_iteration(IntPtr.Zero, false); i++)
        {
        }
    }
}
