using System;
using System.Collections.Generic;
using Parlevo.Internal;

namespace Parlevo
{
    /// <summary>
    /// The system's online accounts, requests they sign, and the system's share
    /// services. Call from the main thread; every event is raised on the main thread,
    /// inside the plug-in's Update.
    /// </summary>
    public static class Sharing
    {
        /// <summary>The user names of the granted accounts.</summary>
        public static event Action<string[]> AccountsGranted;

        /// <summary>Why access was refused.</summary>
        public static event Action<string> AccountsDenied;

        /// <summary>The signed request's response body.</summary>
        public static event Action<string> RequestSucceeded;

        /// <summary>Why the signed request failed.</summary>
        public static event Action<string> RequestFailed;

        /// <summary>The share service took the items.</summary>
        public static event Action Shared;

        /// <summary>Why the share service failed.</summary>
        public static event Action<string> ShareFailed;

        /// <summary>Asks for the accounts of the type (on Linux an online-accounts provider such as "google").</summary>
        public static void FetchAccounts(string accountType, string optionsJson = null)
        {
            Native.Call("Sharing.FetchAccounts",
                () => NativeMethods._sharingFetchAccountsWithAccountType(Utf8.Encode(accountType), Utf8.Encode(optionsJson)));
        }

        /// <summary>A request signed by the granted account with that user name.</summary>
        public static void PerformRequest(string accountType, string username, string url, RequestMethod method,
            IDictionary<string, string> parameters)
        {
            string json = parameters == null ? null : Json.Object(parameters);
            Native.Call("Sharing.PerformRequest",
                () => NativeMethods._sharingPerformRequestWithAccount(Utf8.Encode(accountType), Utf8.Encode(username),
                    Utf8.Encode(url), (int)method, Utf8.Encode(json)));
        }

        /// <summary>Whether the named share service can take the items.</summary>
        public static bool CanShare(IList<string> items, string service)
        {
            bool can = false;
            Native.Call("Sharing.CanShare",
                () => can = NativeMethods._sharingCanShareItems(Utf8.Encode(Json.Array(items)), Utf8.Encode(service)) == 1);
            return can;
        }

        /// <summary>Hands the items to the named share service.</summary>
        public static void Share(IList<string> items, string service)
        {
            Native.Call("Sharing.Share",
                () => NativeMethods._sharingShareItems(Utf8.Encode(Json.Array(items)), Utf8.Encode(service)));
        }

        internal static bool Receive(string method, string param)
        {
            switch (method)
            {
                case "accessGrantedForAccountsWithUsernames":
                    Events.Raise(AccountsGranted, Json.StringArray(param));
                    return true;
                case "accessDeniedToAccounts":
                    Events.Raise(AccountsDenied, param);
                    return true;
                case "requestSucceeded":
                    Events.Raise(RequestSucceeded, param);
                    return true;
                case "requestFailedWithError":
                    Events.Raise(RequestFailed, param);
                    return true;
                case "didShareItems":
                    Events.Raise(Shared);
                    return true;
                case "didFailToShareItems":
                    Events.Raise(ShareFailed, param);
                    return true;
                default:
                    return false;
            }
        }

        internal static void ResetStatics()
        {
            AccountsGranted = null;
            AccountsDenied = null;
            RequestSucceeded = null;
            RequestFailed = null;
            Shared = null;
            ShareFailed = null;
        }
    }
}
