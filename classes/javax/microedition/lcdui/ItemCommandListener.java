package javax.microedition.lcdui;

/** Receives the commands an item's user invokes. */
public interface ItemCommandListener {
    public void commandAction(Command c, Item item);
}
