using System;
using Parlevo.Internal;

namespace Parlevo
{
    /// <summary>
    /// Twitter's authorize page, the tweet intent and the image upload. Call from the
    /// main thread; every event is raised on the main thread, inside the plug-in's Update.
    /// </summary>
    public static class Twitter
    {
        /// <summary>The callback address the authorize page went to (it holds the verifier).</summary>
        public static event Action<string> LoginFinished;

        /// <summary>The user refused the request token.</summary>
        public static event Action<string> LoginFailed;

        /// <summary>The user closed the authorize window.</summary>
        public static event Action LoginCanceled;

        /// <summary>The tweet was sent from the intent page.</summary>
        public static event Action WebIntentFinished;

        /// <summary>The user closed the intent window.</summary>
        public static event Action WebIntentCanceled;

        /// <summary>The upload's response body, whatever its HTTP status.</summary>
        public static event Action<string> ImagePosted;

        /// <summary>The upload's connection error.</summary>
        public static event Action<string> ImagePostFailed;

        /// <summary>Shows the authorize page for the game's request token.</summary>
        public static void Login(string requestToken)
        {
            if (Native.Call("Twitter.Login", () => NativeMethods._twitterLogin(Utf8.Encode(requestToken))))
            {
                WindowFlows.Begin(WindowFlow.TwitterLogin);
            }
        }

        /// <summary>Shows the tweet intent page; a null or empty text or link is left out.</summary>
        public static void ShowWebIntent(string text, string url)
        {
            if (Native.Call("Twitter.ShowWebIntent",
                    () => NativeMethods._twitterShowWebIntent(Utf8.Encode(text), Utf8.Encode(url))))
            {
                WindowFlows.Begin(WindowFlow.TwitterIntent);
            }
        }

        /// <summary>
        /// Posts the status with the image file, signed by the game's own Authorization
        /// header value. A missing file ends with no event.
        /// </summary>
        public static void PostImage(string status, string imagePath, string authorizationHeader)
        {
            Native.Call("Twitter.PostImage",
                () => NativeMethods._twitterPostImage(Utf8.Encode(status), Utf8.Encode(imagePath), Utf8.Encode(authorizationHeader)));
        }

        internal static bool Receive(string method, string param)
        {
            switch (method)
            {
                case "loginFinished":
                    WindowFlows.End(WindowFlow.TwitterLogin);
                    Events.Raise(LoginFinished, param);
                    return true;
                case "loginFailed":
                    WindowFlows.End(WindowFlow.TwitterLogin);
                    Events.Raise(LoginFailed, param);
                    return true;
                case "loginCanceled":
                    WindowFlows.End(WindowFlow.TwitterLogin);
                    Events.Raise(LoginCanceled);
                    return true;
                case "webIntentFinished":
                    WindowFlows.End(WindowFlow.TwitterIntent);
                    Events.Raise(WebIntentFinished);
                    return true;
                case "webIntentCanceled":
                    WindowFlows.End(WindowFlow.TwitterIntent);
                    Events.Raise(WebIntentCanceled);
                    return true;
                case "postImageSucceeded":
                    Events.Raise(ImagePosted, param);
                    return true;
                case "postImageFailed":
                    Events.Raise(ImagePostFailed, param);
                    return true;
                default:
                    return false;
            }
        }

        internal static void ResetStatics()
        {
            LoginFinished = null;
            LoginFailed = null;
            LoginCanceled = null;
            WebIntentFinished = null;
            WebIntentCanceled = null;
            ImagePosted = null;
            ImagePostFailed = null;
        }
    }
}
