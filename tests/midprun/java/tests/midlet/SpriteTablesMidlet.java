package tests.midlet;

import javax.microedition.midlet.MIDlet;

/** Prints the sprite tables over the VM's Sprite and destroys itself. */
public class SpriteTablesMidlet extends MIDlet {
    protected void startApp() {
        SpriteTables.print(new MidpSprites());
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
