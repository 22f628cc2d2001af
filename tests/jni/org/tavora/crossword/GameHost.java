// GameHost.java: the activity's handle on the game's library: start, step, automation commands.
package org.tavora.crossword;

public final class GameHost {
    private GameHost() {}

    public static native boolean start(String dataDir, String resources, int width, int height, long seed);
    public static native void step(int frames);
    // One automation command line; its one-line JSON answer.
    public static native String command(String line);
    // After `quit`, or when the game ended itself.
    public static native boolean quitRequested();
    // Calls one outgoing bridge function by its method name with sample arguments.
    public static native String callOutgoing(String name);
    // trackEvent("round-trip", text) through the game's outgoing side.
    public static native void roundTrip(String text);
    public static native String probe();
    public static native void stop();
}
