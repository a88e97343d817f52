package javax.microedition.lcdui;

/** Receives the commands fired on a displayable. */
public interface CommandListener {
    void commandAction(Command c, Displayable d);
}
