// The game's own code, in its own namespace, with names of its own that the package's
// classes also have.
namespace MyGame.Facebook
{
    public static class Friends
    {
        public static int Count { get; set; }
    }
}
