// A Facebook SDK as a project may hold it beside the package: a root namespace Facebook.
namespace Facebook.Unity
{
    public static class FB
    {
        public static bool IsInitialized { get; private set; }

        public static void Init()
        {
            IsInitialized = true;
        }
    }
}
