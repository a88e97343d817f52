package javax.microedition.lcdui;

import com.vostel.joe.JoeMIDP;

/**
 * An editable text item, its input restricted by constraints: its peer is
 * the text box of its content, which takes the focus (UNEDITABLE too) and,
 * on select, opens the native editor; its label is the editor's title. A
 * user's edit tells the Form's ItemStateListener.
 */
public class TextField extends Item {
    public static final int ANY = 0;
    public static final int EMAILADDR = 1;
    public static final int NUMERIC = 2;
    public static final int PHONENUMBER = 3;
    public static final int URL = 4;
    public static final int DECIMAL = 5;
    public static final int PASSWORD = 0x10000;
    public static final int UNEDITABLE = 0x20000;
    public static final int SENSITIVE = 0x40000;
    public static final int NON_PREDICTIVE = 0x80000;
    public static final int INITIAL_CAPS_WORD = 0x100000;
    public static final int INITIAL_CAPS_SENTENCE = 0x200000;
    public static final int CONSTRAINT_MASK = 0xFFFF;

    /** The content; the text natives find it by this field's name. */
    private final TextComponent textComponent;

    static {
        initIDs();
    }

    public TextField(String label, String text, int maxSize, int constraints) {
        super(label);
        textComponent = new TextComponent(text, maxSize, constraints, JoeMIDP.OWNER_TEXT_FIELD, this, null);
        textComponent.setTitle(label);
        peer = textComponent.peer();
    }

    public void setLabel(String label) {
        super.setLabel(label);
        textComponent.setTitle(label);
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

    /** While the box is active every key is its own. */
    boolean keyItem(int type, int number) {
        return textComponent.key(type, number);
    }

    boolean coversScreen() {
        return textComponent.editing();
    }

    void leaveScreen(boolean removed) {
        textComponent.leave();
    }

    /** Finds the textComponent field for the natives: true when the class was found. */
    private static native boolean initIDs();
}
