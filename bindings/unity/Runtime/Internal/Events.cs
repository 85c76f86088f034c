using System;
using UnityEngine;

namespace Parlevo.Internal
{
    // Raises a game's handlers; one that throws is logged and the next message still arrives.
    static class Events
    {
        internal static void Raise(Action handlers)
        {
            try
            {
                if (handlers != null)
                {
                    handlers();
                }
            }
            catch (Exception e)
            {
                Debug.LogException(e);
            }
        }

        internal static void Raise<T>(Action<T> handlers, T value)
        {
            try
            {
                if (handlers != null)
                {
                    handlers(value);
                }
            }
            catch (Exception e)
            {
                Debug.LogException(e);
            }
        }
    }
}
