using System;
using System.Runtime.InteropServices;

namespace StandInEngine
{
    // Whether the stand-in editor has lost the focus: it has no window of its own, so a
    // mapped top-level window in the process (the plug-in's login window) holds it, as a
    // window that opens over the real editor takes it.
    static class EditorFocus
    {
        const int GtkWindowToplevel = 0;

        [DllImport("libgtk-3.so.0")]
        static extern IntPtr gtk_window_list_toplevels();

        [DllImport("libgtk-3.so.0")]
        static extern int gtk_window_get_window_type(IntPtr window);

        [DllImport("libgtk-3.so.0")]
        static extern bool gtk_widget_get_mapped(IntPtr widget);

        [DllImport("libgtk-3.so.0")]
        static extern IntPtr gtk_offscreen_window_get_type();

        [DllImport("libgobject-2.0.so.0")]
        static extern bool g_type_check_instance_is_a(IntPtr instance, IntPtr type);

        [DllImport("libglib-2.0.so.0")]
        static extern void g_list_free(IntPtr list);

        [StructLayout(LayoutKind.Sequential)]
        struct GList
        {
            public IntPtr data;
            public IntPtr next;
            public IntPtr prev;
        }

        internal static bool Lost()
        {
            IntPtr windows = gtk_window_list_toplevels();
            bool lost = false;
            for (IntPtr item = windows; item != IntPtr.Zero && !lost;)
            {
                var node = (GList)Marshal.PtrToStructure(item, typeof(GList));
                lost = gtk_window_get_window_type(node.data) == GtkWindowToplevel
                    && gtk_widget_get_mapped(node.data)
                    && !g_type_check_instance_is_a(node.data, gtk_offscreen_window_get_type());
                item = node.next;
            }
            g_list_free(windows);
            return lost;
        }
    }
}
