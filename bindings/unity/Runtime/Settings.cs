using Parlevo.Internal;

namespace Parlevo
{
    /// <summary>
    /// The plug-in's settings, made from code: a shipped game cannot set its players'
    /// environment. Names are the settings' environment names (PARLEVO_LOGIN_AGENT,
    /// PARLEVO_FACEBOOK_CLIENT_TOKEN, ...; see docs/login-agents.md). Call from the main
    /// thread, before the flow that should read it.
    /// </summary>
    public static class Settings
    {
        /// <summary>
        /// Makes the setting; null removes the one made in code. The environment variable of
        /// the same name, where a player or tester sets it, still wins. An unknown name or a
        /// value the setting does not allow changes nothing and logs one line.
        /// </summary>
        public static void Set(string name, string value)
        {
            Native.Call("Settings.Set", () => NativeMethods._parlevoSetSetting(Utf8.Encode(name), Utf8.Encode(value)));
        }
    }
}
