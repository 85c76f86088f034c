// A Twitter kit as a project may hold it beside the package: a root namespace Twitter.
namespace Twitter
{
    public static class TwitterKit
    {
        public static string ConsumerKey { get; set; }
    }
}
