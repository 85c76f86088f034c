using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("StandInEngine")]

namespace UnityEngine
{
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSaveInEditor = 4,
        NotEditable = 8,
        DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32,
        DontSave = 52,
        HideAndDontSave = 61,
    }

    public class Object
    {
        public string name { get; set; }
        public HideFlags hideFlags { get; set; }

        internal bool destroyed;

        public static void DontDestroyOnLoad(Object target)
        {
            if (target == null) throw new ArgumentNullException("target");
            GameObject holder = target as GameObject ?? ((Component)target).gameObject;
            holder.keptAcrossScenes = true;
        }

        // Like Unity: gone at the end of the frame.
        public static void Destroy(Object target)
        {
            if (target != null) World.MarkDestroyed(target);
        }

        public static T FindObjectOfType<T>() where T : Object
        {
            foreach (GameObject holder in World.Objects)
            {
                if (holder.destroyed) continue;
                if (holder is T) return (T)(Object)holder;
                foreach (Component c in holder.Components)
                {
                    if (c is T && !c.destroyed) return (T)(Object)c;
                }
            }
            return null;
        }

        // Unity's "fake null": a destroyed object compares equal to null.
        public static bool operator ==(Object a, Object b)
        {
            bool aNull = ReferenceEquals(a, null) || a.destroyed;
            bool bNull = ReferenceEquals(b, null) || b.destroyed;
            if (aNull || bNull) return aNull && bNull;
            return ReferenceEquals(a, b);
        }

        public static bool operator !=(Object a, Object b) { return !(a == b); }
        public static implicit operator bool(Object o) { return o != null; }
        public override bool Equals(object other) { return ReferenceEquals(this, other); }
        public override int GetHashCode() { return RuntimeHelpers.GetHashCode(this); }
    }

    public class Component : Object
    {
        public GameObject gameObject { get; internal set; }
    }

    public class Behaviour : Component
    {
    }

    public class MonoBehaviour : Behaviour
    {
        internal bool started;
    }

    public sealed class GameObject : Object
    {
        internal readonly List<Component> Components = new List<Component>();
        internal bool keptAcrossScenes;

        public GameObject(string name)
        {
            this.name = name;
            World.Add(this);
        }

        // Awake and OnEnable run inside AddComponent, as in Unity.
        public T AddComponent<T>() where T : Component, new()
        {
            var component = new T();
            component.gameObject = this;
            component.name = name;
            Components.Add(component);
            World.Call(component, "Awake");
            World.Call(component, "OnEnable");
            return component;
        }

        public T GetComponent<T>() where T : Component
        {
            foreach (Component c in Components)
            {
                if (c is T && !c.destroyed) return (T)c;
            }
            return null;
        }

        public static GameObject Find(string name)
        {
            foreach (GameObject holder in World.Objects)
            {
                if (!holder.destroyed && (holder.hideFlags & HideFlags.HideInHierarchy) == 0 && holder.name == name) return holder;
            }
            return null;
        }

        public void SendMessage(string methodName, object value = null, SendMessageOptions options = SendMessageOptions.RequireReceiver)
        {
            bool received = false;
            foreach (Component c in Components.ToArray())
            {
                received |= World.Call(c, methodName, value);
            }
            if (!received && options == SendMessageOptions.RequireReceiver)
            {
                Debug.LogError("SendMessage " + methodName + " has no receiver!");
            }
        }
    }

    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }
}
