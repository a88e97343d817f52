package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeMIDP;

/**
 * A screen of editable text, its input restricted by the constraints of
 * TextField: its body is the text box of its content, focused while shown;
 * select opens the native editor, and every key the Display does not give
 * a command goes to the box. The title is the editor's title too.
 */
public class TextBox extends Screen {
    /** The content; the text natives find it by this field's name. */
    private final TextComponent textComponent;

    static {
        initIDs();
    }

    public TextBox(String title, String text, int maxSize, int constraints) {
        textComponent = new TextComponent(text, maxSize, constraints, JoeMIDP.OWNER_TEXT_BOX, null, this);
        bodyPeer = textComponent.peer();
        setTitle(title);
    }

    public void setTitle(String s) {
        super.setTitle(s);
        textComponent.setTitle(s);
    }

    public String getString() {
        return textComponent.getString();
    }

    public void setString(String text) {
        textComponent.setString(text);
    }

    public int getChars(char[] data) {
        return textComponent.getChars(data);
    }

    public void setChars(char[] data, int offset, int length) {
        textComponent.setChars(data, offset, length);
    }

    public void insert(String src, int position) {
        textComponent.insert(src, position);
    }

    public void insert(char[] data, int offset, int length, int position) {
        textComponent.insert(data, offset, length, position);
    }

    public void delete(int offset, int length) {
        textComponent.delete(offset, length);
    }

    public int getMaxSize() {
        return textComponent.getMaxSize();
    }

    public int setMaxSize(int maxSize) {
        return textComponent.setMaxSize(maxSize);
    }

    public int size() {
        return textComponent.size();
    }

    public int getCaretPosition() {
        return textComponent.getCaretPosition();
    }

    public void setConstraints(int constraints) {
        textComponent.setConstraints(constraints);
    }

    public int getConstraints() {
        return textComponent.getConstraints();
    }

    public void setInitialInputMode(String characterSubset) {
        textComponent.setInitialInputMode(characterSubset);
    }

    /** The box fills the body. */
    void layOut() {
        bodyPeer.setLocation(0, bodyTop());
        bodyPeer.setSize(getWidth(), bodyHeight());
    }

    void keyScreen(int type, int number) {
        textComponent.key(type, number);
    }

    boolean coversScreen() {
        return textComponent.editing();
    }

    void showScreen() {
        super.showScreen();
        if (bodyPeer.getState() != JoeComponent.STATE_ACTIVE) {
            bodyPeer.setState(JoeComponent.STATE_FOCUSED);
        }
    }

    /** An edit in progress ends first, the user's text kept. */
    void hideScreen() {
        textComponent.leave();
        super.hideScreen();
    }

    /** Finds the textComponent field for the natives: true when the class was found. */
    private static native boolean initIDs();
}
