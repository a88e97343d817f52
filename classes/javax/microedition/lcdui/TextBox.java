package javax.microedition.lcdui;

/** A screen of editable text, its input restricted by the constraints of TextField. */
public class TextBox extends Screen {
    /** The content; the text natives find it by this field's name. */
    private final TextComponent textComponent;

    public TextBox(String title, String text, int maxSize, int constraints) {
        textComponent = new TextComponent(text, maxSize, constraints);
        setTitle(title);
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
}
