package javax.microedition.lcdui;

import com.vostel.joe.JoeCheckBox;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeImplicitList;
import com.vostel.joe.JoeList;
import com.vostel.joe.JoeListBox;
import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoeRadioButton;

/**
 * A screen of choice elements. An IMPLICIT list fires its select command
 * when the user selects an element; the other types only keep the
 * selection.
 *
 * The body is the toolkit's selection list of the type (an implicit list,
 * a radio-button or a check-box group), which fills the body below the
 * chrome. It activates on focus and stays active: up and down move its
 * cursor at once, select checks, and the soft keys stay the List's
 * commands'. Its value-changed event (the select key) fires the select
 * command of an IMPLICIT list.
 */
public class List extends Screen implements Choice {
    /** The default select command of IMPLICIT lists. */
    public static final Command SELECT_COMMAND = new Command("", Command.SCREEN, 0);

    private final ChoiceElements elements;
    /** The command an IMPLICIT selection fires; null for none and for the other types. */
    private Command selectCommand;

    public List(String title, int listType) {
        this(title, listType, new String[0], null);
    }

    public List(String title, int listType, String[] stringElements, Image[] imageElements) {
        if (listType != IMPLICIT && listType != EXCLUSIVE && listType != MULTIPLE) {
            throw new IllegalArgumentException();
        }
        JoeListBox peer = listType == IMPLICIT ? (JoeListBox) new JoeImplicitList(JoeMIDP.OWNER_LIST)
                : listType == EXCLUSIVE ? (JoeListBox) new JoeRadioButton(JoeMIDP.OWNER_LIST)
                        : new JoeCheckBox(JoeMIDP.OWNER_LIST);
        peer.setActivateOnFocus(true);
        peer.setState(JoeComponent.STATE_ACTIVE);
        peer.setListener(new JoeEventListener() {
            public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
                selected(code);
            }
        });
        bodyPeer = peer;
        elements = new ChoiceElements(listType, peer, this);
        elements.appendAll(stringElements, imageElements);
        if (listType == IMPLICIT) {
            selectCommand = SELECT_COMMAND;
        }
        setTitle(title);
    }

    public int size() {
        return elements.size();
    }

    public String getString(int elementNum) {
        return elements.getString(elementNum);
    }

    public Image getImage(int elementNum) {
        return elements.getImage(elementNum);
    }

    public int append(String stringPart, Image imagePart) {
        int index = elements.size();
        elements.insert(index, stringPart, imagePart);
        return index;
    }

    public void insert(int elementNum, String stringPart, Image imagePart) {
        elements.insert(elementNum, stringPart, imagePart);
    }

    public void delete(int elementNum) {
        elements.delete(elementNum);
    }

    public void deleteAll() {
        elements.deleteAll();
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        elements.set(elementNum, stringPart, imagePart);
    }

    public boolean isSelected(int elementNum) {
        return elements.isSelected(elementNum);
    }

    public int getSelectedIndex() {
        return elements.getSelectedIndex();
    }

    public int getSelectedFlags(boolean[] selectedArray_return) {
        return elements.getSelectedFlags(selectedArray_return);
    }

    public void setSelectedIndex(int elementNum, boolean selected) {
        elements.setSelectedIndex(elementNum, selected);
    }

    public void setSelectedFlags(boolean[] selectedArray) {
        elements.setSelectedFlags(selectedArray);
    }

    /** Removing the select command leaves the list without one. */
    public void removeCommand(Command cmd) {
        if (cmd != null && cmd == selectCommand) {
            selectCommand = null;
        }
        super.removeCommand(cmd);
    }

    /**
     * Makes command the select command of an IMPLICIT list (null: none),
     * adding it as a command unless it is SELECT_COMMAND. Other lists
     * ignore the call.
     */
    public void setSelectCommand(Command command) {
        if (elements.type() != IMPLICIT) {
            return;
        }
        if (command != null && command != SELECT_COMMAND) {
            addCommand(command);
        }
        selectCommand = command;
    }

    /** The selection list fills the body. */
    void layOut() {
        bodyPeer.setLocation(0, bodyTop());
        bodyPeer.setSize(getWidth(), bodyHeight());
    }

    /** The selection list is always active, but the soft keys stay the List's. */
    boolean holdsSoftKeys() {
        return false;
    }

    /** The select key on an IMPLICIT list (a value-changed event) fires its select command, if it has one. */
    private void selected(int code) {
        if (code != JoeList.VALUE_CHANGED || elements.type() != IMPLICIT) {
            return;
        }
        Command command = selectCommand;
        Display display = Display.showing(this);
        if (command != null && display != null) {
            display.fireLater(command, this, null);
        }
    }

    public void setFitPolicy(int fitPolicy) {
        elements.setFitPolicy(fitPolicy);
    }

    public int getFitPolicy() {
        return elements.getFitPolicy();
    }

    public void setFont(int elementNum, Font font) {
        elements.setFont(elementNum, font);
    }

    public Font getFont(int elementNum) {
        return elements.getFont(elementNum);
    }
}
