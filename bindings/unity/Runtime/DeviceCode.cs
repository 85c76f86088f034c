using System.Globalization;
using Parlevo.Internal;

namespace Parlevo
{
    /// <summary>
    /// A device login's code: show UserCode and VerificationUri in the game, for the user
    /// to enter the code at that address on any device (a phone, the desktop's browser)
    /// within ExpiresIn seconds.
    /// </summary>
    public sealed class DeviceCode
    {
        public string UserCode { get; private set; }
        public string VerificationUri { get; private set; }
        public int ExpiresIn { get; private set; }

        // From didReceiveDeviceCode's JSON object; null when it is not one.
        internal static DeviceCode FromMessage(string json)
        {
            var fields = Json.FlatObject(json);
            string userCode, address, seconds;
            int expiresIn;
            if (fields == null || !fields.TryGetValue("user_code", out userCode)
                || !fields.TryGetValue("verification_uri", out address)
                || !fields.TryGetValue("expires_in", out seconds)
                || !int.TryParse(seconds, NumberStyles.None, CultureInfo.InvariantCulture, out expiresIn))
            {
                return null;
            }
            return new DeviceCode { UserCode = userCode, VerificationUri = address, ExpiresIn = expiresIn };
        }
    }
}
