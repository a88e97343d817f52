package javax.microedition.lcdui;

/** Receives the changes the user makes to the items of a form. */
public interface ItemStateListener {
    public void itemStateChanged(Item item);
}
