using System;
using System.Runtime.InteropServices;

namespace Parlevo.Internal
{
    // The plug-in's C interface. Texts go in as NUL-terminated UTF-8 arrays, so every
    // runtime (Mono, IL2CPP) hands over the same bytes; null stays a null pointer.
    static class NativeMethods
    {
        const string Plugin = "parlevo";

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _parlevoPump();

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _parlevoSetSetting(byte[] name, byte[] value);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _facebookInit(byte[] appId);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _facebookLogin(byte[] permissions, int forceRelogin);

        // A malloc'ed copy the caller frees, or null.
        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern IntPtr _facebookGetAccessToken();

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _facebookShowDialog(byte[] dialog, byte[] redirectUrl, byte[] parameters);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _twitterLogin(byte[] requestToken);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _twitterShowWebIntent(byte[] text, byte[] url);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _twitterPostImage(byte[] status, byte[] pathToImage, byte[] authHeader);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _sharingFetchAccountsWithAccountType(byte[] accountType, byte[] options);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _sharingPerformRequestWithAccount(byte[] accountType, byte[] username, byte[] url,
            int requestMethod, byte[] parameters);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int _sharingCanShareItems(byte[] items, byte[] serviceName);

        [DllImport(Plugin, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void _sharingShareItems(byte[] items, byte[] serviceName);
    }
}
