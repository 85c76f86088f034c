namespace Parlevo
{
    /// <summary>The HTTP method of a request signed by a system account.</summary>
    public enum RequestMethod
    {
        Get = 0,
        Post = 1,
        Delete = 2,
    }
}
