using System;
using System.Runtime.InteropServices;

namespace Parlevo.Internal
{
    // The bridge module's polling calls (Native/parlevo_bridge.h). The plug-in fills its
    // queue; this side takes from it, so nothing native ever points into managed code.
    static class BridgeMethods
    {
        const string Bridge = "parlevo_bridge";

        [StructLayout(LayoutKind.Sequential)]
        internal struct Message
        {
            internal IntPtr Receiver;
            internal IntPtr Method;
            internal IntPtr Param;
        }

        // 1 with the oldest message, 0 when none waits.
        [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int parlevoBridgeTake(out Message message);

        [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void parlevoBridgeRelease(ref Message message);

        // The C library's free.
        [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void parlevoBridgeFree(IntPtr text);
    }
}
