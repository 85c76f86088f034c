using System;
using System.Collections.Generic;
using Parlevo.Internal;

namespace Parlevo
{
    /// <summary>
    /// Facebook login and dialogs in the plug-in's own web windows, the desktop's browser
    /// or, for the login, by a device code. Call from the main thread; every event is
    /// raised on the main thread, inside the plug-in's Update.
    /// </summary>
    public static class Facebook
    {
        /// <summary>A login's token (didReceiveAccessToken).</summary>
        public static event Action<string> AccessTokenReceived;

        /// <summary>A login's error text; "cancelled" when the user closed the window.</summary>
        public static event Action<string> LoginFailed;

        /// <summary>
        /// A device login's code, before its outcome: where the login runs as a device login
        /// (no window can be made and a client token is set, or PARLEVO_LOGIN_AGENT is
        /// "device"), show it for the user to enter at its address. The outcome arrives as
        /// AccessTokenReceived or LoginFailed.
        /// </summary>
        public static event Action<DeviceCode> DeviceCodeReceived;

        /// <summary>The dialog's last address, which begins with its redirect address.</summary>
        public static event Action<string> DialogFinished;

        /// <summary>The dialog window was closed ("canceled") or could not open.</summary>
        public static event Action<string> DialogFailed;

        // The plug-in drops logins and dialogs made before Init without a message.
        static bool initialized;

        /// <summary>Starts Facebook for the application id; the last token comes back at once.</summary>
        public static void Init(string appId)
        {
            if (!Native.Call("Facebook.Init", () => NativeMethods._facebookInit(Utf8.Encode(appId))))
            {
                return;
            }
            initialized = true;
            // The plug-in ends a login under way without a message.
            WindowFlows.EndAll(WindowFlow.FacebookLogin);
        }

        /// <summary>
        /// Starts Facebook with the app's client token for the device login (the setting
        /// PARLEVO_FACEBOOK_CLIENT_TOKEN), then as Init(appId).
        /// </summary>
        public static void Init(string appId, string clientToken)
        {
            Settings.Set("PARLEVO_FACEBOOK_CLIENT_TOKEN", clientToken);
            Init(appId);
        }

        /// <summary>Logs in for the permissions, names separated by ",".</summary>
        public static void Login(string permissions, bool forceRelogin = false)
        {
            bool called = Native.Call("Facebook.Login",
                () => NativeMethods._facebookLogin(Utf8.Encode(permissions ?? ""), forceRelogin ? 1 : 0));
            if (called && initialized)
            {
                WindowFlows.Begin(WindowFlow.FacebookLogin);
            }
        }

        /// <summary>Logs in for the permissions, in the given order.</summary>
        public static void Login(IEnumerable<string> permissions, bool forceRelogin = false)
        {
            Login(permissions == null ? "" : string.Join(",", permissions), forceRelogin);
        }

        /// <summary>The token in hand, or null without one.</summary>
        public static string AccessToken
        {
            get
            {
                string token = null;
                Native.Call("Facebook.AccessToken", () => token = Utf8.TakeMalloced(NativeMethods._facebookGetAccessToken()));
                return token;
            }
        }

        /// <summary>
        /// Shows the named dialog until a page begins with the redirect address. The
        /// parameters must hold "access_token".
        /// </summary>
        public static void ShowDialog(string dialog, string redirectUrl, IDictionary<string, string> parameters)
        {
            string json = parameters == null ? null : Json.Object(parameters);
            bool called = Native.Call("Facebook.ShowDialog",
                () => NativeMethods._facebookShowDialog(Utf8.Encode(dialog), Utf8.Encode(redirectUrl), Utf8.Encode(json)));
            if (called && initialized && parameters != null && parameters.ContainsKey("access_token"))
            {
                WindowFlows.Begin(WindowFlow.FacebookDialog);
            }
        }

        internal static bool Receive(string method, string param)
        {
            switch (method)
            {
                case "didReceiveAccessToken":
                    WindowFlows.End(WindowFlow.FacebookLogin);
                    Events.Raise(AccessTokenReceived, param);
                    return true;
                case "didReceiveDeviceCode":
                    // The login goes on: runInBackground stays on until its outcome.
                    DeviceCode code = DeviceCode.FromMessage(param);
                    if (code != null)
                    {
                        Events.Raise(DeviceCodeReceived, code);
                    }
                    return true;
                case "didFailWithError":
                    WindowFlows.End(WindowFlow.FacebookLogin);
                    Events.Raise(LoginFailed, param);
                    return true;
                case "dialogFinishedWithUrl":
                    WindowFlows.End(WindowFlow.FacebookDialog);
                    Events.Raise(DialogFinished, param);
                    return true;
                case "dialogFailed":
                    WindowFlows.End(WindowFlow.FacebookDialog);
                    Events.Raise(DialogFailed, param);
                    return true;
                default:
                    return false;
            }
        }

        internal static void ResetStatics()
        {
            AccessTokenReceived = null;
            DeviceCodeReceived = null;
            LoginFailed = null;
            DialogFinished = null;
            DialogFailed = null;
            initialized = false;
        }
    }
}
