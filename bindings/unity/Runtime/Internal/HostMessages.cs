using UnityEngine;

namespace Parlevo.Internal
{
    // Takes the messages the bridge holds and raises their events, in the order sent.
    static class HostMessages
    {
        // A frame never runs away with a flood; the rest waits for the next one.
        const int PerFrame = 1000;

        internal static void Deliver()
        {
            for (int i = 0; i < PerFrame; i++)
            {
                BridgeMethods.Message taken;
                if (BridgeMethods.parlevoBridgeTake(out taken) == 0)
                {
                    return;
                }
                string receiver, method, param;
                try
                {
                    receiver = Utf8.Decode(taken.Receiver);
                    method = Utf8.Decode(taken.Method);
                    param = Utf8.Decode(taken.Param);
                }
                finally
                {
                    BridgeMethods.parlevoBridgeRelease(ref taken);
                }
                Route(receiver, method, param);
            }
        }

        static void Route(string receiver, string method, string param)
        {
            bool known;
            switch (receiver)
            {
                case "FacebookMac": known = Facebook.Receive(method, param); break;
                case "TwitterMac": known = Twitter.Receive(method, param); break;
                case "SharingMac": known = Sharing.Receive(method, param); break;
                default: known = false; break;
            }
            if (!known)
            {
                // The parameter may carry a token: never logged.
                Debug.LogWarningFormat("Parlevo: no event for {0} {1}", receiver, method);
            }
        }
    }
}
