using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Parlevo.Internal
{
    // Texts cross the C boundary as UTF-8 both ways, whatever the runtime's default.
    static class Utf8
    {
        internal static byte[] Encode(string text)
        {
            if (text == null)
            {
                return null;
            }
            byte[] bytes = new byte[Encoding.UTF8.GetByteCount(text) + 1];
            Encoding.UTF8.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        internal static string Decode(IntPtr text)
        {
            if (text == IntPtr.Zero)
            {
                return null;
            }
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0)
            {
                length++;
            }
            byte[] bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        // Copies a string the plug-in made with malloc and frees it, once.
        internal static string TakeMalloced(IntPtr text)
        {
            if (text == IntPtr.Zero)
            {
                return null;
            }
            try
            {
                return Decode(text);
            }
            finally
            {
                BridgeMethods.parlevoBridgeFree(text);
            }
        }
    }
}
