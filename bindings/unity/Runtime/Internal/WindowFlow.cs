namespace Parlevo.Internal
{
    // The flows that can open one of the plug-in's windows, each ended by its own messages.
    enum WindowFlow
    {
        FacebookLogin,
        FacebookDialog,
        TwitterLogin,
        TwitterIntent,
    }
}
