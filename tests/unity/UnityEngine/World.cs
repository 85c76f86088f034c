using System;
using System.Collections.Generic;
using System.Reflection;

namespace UnityEngine
{
    // The engine's side of the stand-in: the live objects and their message calls.
    internal static class World
    {
        internal static readonly List<GameObject> Objects = new List<GameObject>();
        static readonly List<Object> doomed = new List<Object>();

        internal static void Add(GameObject holder) { Objects.Add(holder); }

        internal static void MarkDestroyed(Object target) { doomed.Add(target); }

        // One frame: Start once, Update, LateUpdate, then the destroyed objects go.
        internal static void Frame()
        {
            foreach (MonoBehaviour b in Behaviours())
            {
                if (!b.started)
                {
                    b.started = true;
                    Call(b, "Start");
                }
            }
            foreach (MonoBehaviour b in Behaviours()) Call(b, "Update");
            foreach (MonoBehaviour b in Behaviours()) Call(b, "LateUpdate");
            Sweep();
        }

        static List<MonoBehaviour> Behaviours()
        {
            var all = new List<MonoBehaviour>();
            foreach (GameObject holder in Objects.ToArray())
            {
                if (holder.destroyed) continue;
                foreach (Component c in holder.Components)
                {
                    var b = c as MonoBehaviour;
                    if (b != null && !b.destroyed) all.Add(b);
                }
            }
            return all;
        }

        static void Sweep()
        {
            foreach (Object target in doomed.ToArray())
            {
                GameObject holder = target as GameObject;
                var components = holder != null ? holder.Components.ToArray() : new[] { (Component)target };
                foreach (Component c in components)
                {
                    if (c.destroyed) continue;
                    Call(c, "OnDisable");
                    Call(c, "OnDestroy");
                    c.destroyed = true;
                }
                if (holder != null)
                {
                    holder.destroyed = true;
                    Objects.Remove(holder);
                }
            }
            doomed.Clear();
        }

        // Calls a message method by name, public or not, as Unity does; an exception is
        // logged and the frame goes on.
        internal static bool Call(Component target, string method, object value = null)
        {
            MethodInfo m = target.GetType().GetMethod(method,
                BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            if (m == null) return false;
            try
            {
                m.Invoke(target, m.GetParameters().Length == 0 ? null : new[] { value });
            }
            catch (TargetInvocationException e)
            {
                Debug.LogException(e.InnerException);
            }
            return true;
        }
    }
}
