using UnityEngine;

// In a namespace of its own, inside Parlevo's: "Facebook" below is Parlevo.Facebook
// even in a project whose other assemblies declare a root namespace Facebook (a
// Facebook SDK's Facebook.Unity), which C# would otherwise find first.
namespace Parlevo.Samples
{
    // Put this on any object of a scene, fill in your Facebook application id and press
    // Play: the login window opens, and the console shows the outcome.
    public class LoginSample : MonoBehaviour
    {
        public string appId = "YOUR_APP_ID";
        public string permissions = "email,public_profile";

        void OnEnable()
        {
            Facebook.AccessTokenReceived += OnToken;
            Facebook.LoginFailed += OnFailure;
        }

        void OnDisable()
        {
            Facebook.AccessTokenReceived -= OnToken;
            Facebook.LoginFailed -= OnFailure;
        }

        void Start()
        {
            Facebook.Init(appId);
            Facebook.Login(permissions);
        }

        void OnToken(string token)
        {
            // The token is a secret: show that it came, never the token itself.
            Debug.Log("Logged in to Facebook (a token of " + token.Length + " characters)");
        }

        void OnFailure(string error)
        {
            Debug.Log(error == "cancelled" ? "The login window was closed" : "Login failed: " + error);
        }
    }
}
