package tests.midlet;

import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.midlet.MIDlet;

/** The content types and protocols, and a player where no type is offered. */
public class MediaTypes extends MIDlet {
    static void print(String label, String[] list) {
        StringBuffer line = new StringBuffer(label);
        line.append(" [");
        for (int i = 0; i < list.length; i++) {
            line.append(i == 0 ? "" : " ").append(list[i]);
        }
        System.out.println(line.append("]").toString());
    }

    protected void startApp() {
        print("types null", Manager.getSupportedContentTypes(null));
        print("types http", Manager.getSupportedContentTypes("http"));
        print("types device", Manager.getSupportedContentTypes("device"));
        print("types ftp", Manager.getSupportedContentTypes("ftp"));
        print("protocols null", Manager.getSupportedProtocols(null));
        print("protocols wav", Manager.getSupportedProtocols("audio/x-wav"));
        print("protocols tone", Manager.getSupportedProtocols("audio/x-tone-seq"));
        print("protocols mpeg", Manager.getSupportedProtocols("video/mpeg"));
        try {
            Manager.createPlayer(MediaEvents.resource("m8.wav"), "audio/x-wav");
            System.out.println("player made");
        } catch (MediaException e) {
            System.out.println("player MediaException");
        } catch (Exception e) {
            System.out.println("player " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
