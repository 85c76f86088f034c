using System;
using System.Collections.Generic;
using System.IO;
using System.Net;
using Parlevo;
using UnityEditor;
using UnityEngine;

// The stand-in game's one scene object. It plays the scenario named in
// STANDIN_SCENARIO and prints what the game sees, one line each, for the driver:
// "event NAME [VALUE]" per event, "runInBackground WHEN VALUE", then quits.
public sealed class Scenario : MonoBehaviour
{
    // Seconds to wait for an outcome before giving up (a safety net, not a timing check).
    const float GiveUpSeconds = 45;

    string scenario;
    int boot;
    int flowFrame = -1;
    float flowStarted = float.MaxValue;

    [RuntimeInitializeOnLoadMethod]
    static void LoadScene()
    {
        new GameObject("Scenario").AddComponent<Scenario>();
    }

    static void Print(string line)
    {
        Console.WriteLine(line);
    }

    static string Host(string variable)
    {
        return Environment.GetEnvironmentVariable(variable);
    }

    void Awake()
    {
        scenario = Host("STANDIN_SCENARIO");
        boot = (int)AppDomain.CurrentDomain.GetData("standin.boot");
        // The project's setting: off, but on for the reload, whose frames must go on with
        // the window open over an unfocused editor.
        Application.runInBackground = scenario == "reload";
        // Play mode runs no frames while the editor is unfocused; the editor still ticks.
        EditorApplication.update += GiveUpWhenLate;
        Facebook.AccessTokenReceived += token =>
        {
            Print("event AccessTokenReceived " + token);
            Print("AccessToken " + Facebook.AccessToken);
            Finish();
        };
        Facebook.DeviceCodeReceived += code =>
        {
            Print("event DeviceCodeReceived " + code.VerificationUri + " " + code.ExpiresIn);
            Print("runInBackground code " + Application.runInBackground);
            if (scenario == "reinit")
            {
                // A new Init ends the login without a message.
                Facebook.Init("4242");
                Print("runInBackground reinit " + Application.runInBackground);
                Application.Quit(0);
                return;
            }
            EnterOnAnotherDevice(code);
        };
        Facebook.LoginFailed += error => Fail("LoginFailed " + error);
        Facebook.DialogFinished += url => Finish("DialogFinished " + url);
        Facebook.DialogFailed += error => Fail("DialogFailed " + error);
        Twitter.LoginFinished += url => Finish("TwitterLoginFinished " + url);
        Twitter.LoginFailed += error => Fail("TwitterLoginFailed");
        Twitter.LoginCanceled += () => Fail("TwitterLoginCanceled");
        Twitter.ImagePosted += body => Finish("ImagePosted " + body);
        Twitter.ImagePostFailed += error => Fail("ImagePostFailed " + error);
    }

    void Start()
    {
        Print("boot " + boot);
        switch (scenario)
        {
            case "login":
                Facebook.Init("4242");
                Facebook.Login(new List<string> { "email", "public_profile" });
                break;
            case "dialog":
                Facebook.Init("4242");
                Facebook.ShowDialog("feed", "https://" + Host("PARLEVO_FACEBOOK_WEB_HOST") + "/dialog/return",
                    new Dictionary<string, string> { { "access_token", "EAA|abc" }, { "link", "https://e.test/?a=b" } });
                break;
            case "device":
            case "reinit":
                Settings.Set("PARLEVO_LOGIN_AGENT", "device");
                Facebook.Init("4242", "CLIENTTOKEN0");
                Facebook.Login("email,user_friends", true);
                break;
            case "twitter":
                Twitter.Login("REQ123");
                break;
            case "upload":
                string image = Path.Combine(Path.GetTempPath(), "standin-image-" + Environment.TickCount);
                File.WriteAllBytes(image, new byte[] { 0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 3 });
                Twitter.PostImage(Host("STANDIN_STATUS"), image, "OAuth oauth_signature=\"s\"");
                break;
            case "reload":
                if (boot == 1)
                {
                    // A window the user leaves open across the reload.
                    Twitter.Login("REQ123");
                }
                else
                {
                    Facebook.Init("4242");
                    Facebook.Login("email");
                }
                break;
            default:
                Fail("unknown scenario " + scenario);
                return;
        }
        flowFrame = Time.frameCount;
        flowStarted = Time.realtimeSinceStartup;
        Print("runInBackground during " + Application.runInBackground);
    }

    void Update()
    {
        if (scenario == "reload" && boot == 1 && Time.frameCount == flowFrame + 30)
        {
            Print("reloading");
            EditorUtility.RequestScriptReload();
        }
        GiveUpWhenLate();
    }

    void GiveUpWhenLate()
    {
        if (Time.realtimeSinceStartup > flowStarted + GiveUpSeconds)
        {
            Fail("no outcome");
        }
    }

    // The player enters the code on their phone: the emulator's page takes the form over
    // plain HTTP on the same port.
    static void EnterOnAnotherDevice(DeviceCode code)
    {
        using (var phone = new WebClient())
        {
            phone.Proxy = null;
            phone.Headers[HttpRequestHeader.ContentType] = "application/x-www-form-urlencoded";
            phone.UploadString("http" + code.VerificationUri.Substring("https".Length), "user_code=" + code.UserCode);
        }
    }

    void Finish(string line = null)
    {
        if (line != null)
        {
            Print("event " + line);
        }
        Print("runInBackground after " + Application.runInBackground);
        Application.Quit(0);
    }

    static void Fail(string line)
    {
        Print("event " + line);
        Application.Quit(1);
    }
}
