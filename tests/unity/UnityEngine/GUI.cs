namespace UnityEngine
{
    // The immediate-mode GUI as far as the samples draw with it; the stand-in engine
    // never calls OnGUI, so nothing is drawn.
    public struct Rect
    {
        public float x, y, width, height;

        public Rect(float x, float y, float width, float height)
        {
            this.x = x;
            this.y = y;
            this.width = width;
            this.height = height;
        }
    }

    public static class GUI
    {
        public static void Label(Rect position, string text) { }
    }
}
