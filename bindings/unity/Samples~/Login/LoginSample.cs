using UnityEngine;

// In a namespace of its own, inside Parlevo's: "Facebook" below is Parlevo.Facebook
// even in a project whose other assemblies declare a root namespace Facebook (a
// Facebook SDK's Facebook.Unity), which C# would otherwise find first.
namespace Parlevo.Samples
{
    // Put this on any object of a scene, fill in your Facebook application id and press
    // Play: the login window opens, and the console shows the outcome. With the app's
    // client token filled in, a game that runs where no window can be made logs in by a
    // code that this shows on screen, for the player to enter on any device.
    public class LoginSample : MonoBehaviour
    {
        public string appId = "YOUR_APP_ID";
        public string clientToken = "";
        public string permissions = "email,public_profile";

        DeviceCode shownCode;

        void OnEnable()
        {
            Facebook.AccessTokenReceived += OnToken;
            Facebook.DeviceCodeReceived += OnDeviceCode;
            Facebook.LoginFailed += OnFailure;
        }

        void OnDisable()
        {
            Facebook.AccessTokenReceived -= OnToken;
            Facebook.DeviceCodeReceived -= OnDeviceCode;
            Facebook.LoginFailed -= OnFailure;
        }

        void Start()
        {
            if (string.IsNullOrEmpty(clientToken))
            {
                Facebook.Init(appId);
            }
            else
            {
                Facebook.Init(appId, clientToken);
            }
            Facebook.Login(permissions);
        }

        void OnDeviceCode(DeviceCode code)
        {
            shownCode = code;
            Debug.Log("To log in, enter " + code.UserCode + " at " + code.VerificationUri
                + " within " + code.ExpiresIn / 60 + " minutes");
        }

        void OnGUI()
        {
            if (shownCode != null)
            {
                GUI.Label(new Rect(20, 20, 600, 60),
                    "Log in to Facebook: enter " + shownCode.UserCode + " at " + shownCode.VerificationUri);
            }
        }

        void OnToken(string token)
        {
            shownCode = null;
            // The token is a secret: show that it came, never the token itself.
            Debug.Log("Logged in to Facebook (a token of " + token.Length + " characters)");
        }

        void OnFailure(string error)
        {
            shownCode = null;
            Debug.Log(error == "cancelled" ? "The login window was closed" : "Login failed: " + error);
        }
    }
}
