// HostMain.java: the game in a JVM with the headless program's command line and automation
// interface (one command a line on standard input, one JSON answer a line), so the scenario
// scripts written for the desktop program drive the game through the JNI library unchanged.
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;

import org.tavora.crossword.GameHost;

public final class HostMain {
    public static void main(String[] args) throws Exception {
        // args: LIB, then the program's flags: --headless --size WxH --seed N --data-dir D --resources R
        String lib = args[0], data = "", resources = "";
        int width = 640, height = 1136;
        long seed = 7;
        for (int i = 1; i < args.length; i++) {
            switch (args[i]) {
                case "--size": {
                    String[] wh = args[++i].split("x");
                    width = Integer.parseInt(wh[0]);
                    height = Integer.parseInt(wh[1]);
                    break;
                }
                case "--seed": seed = Long.parseLong(args[++i]); break;
                case "--data-dir": data = args[++i]; break;
                case "--resources": resources = args[++i]; break;
                default: break;
            }
        }
        if (!data.endsWith("/")) data = data + "/";
        new java.io.File(data).mkdirs();
        System.load(lib);
        PrintStream out = new PrintStream(System.out, true, StandardCharsets.UTF_8);
        if (!GameHost.start(data, resources, width, height, seed)) {
            System.err.println("the game did not start");
            System.exit(2);
        }
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        String line;
        while ((line = in.readLine()) != null) {
            String answer = GameHost.command(line);
            if (!answer.isEmpty()) out.println(answer);
            if (GameHost.quitRequested()) break;
        }
        GameHost.stop();
        System.exit(0);
    }
}
