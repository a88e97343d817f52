package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoePopUpList;

/**
 * An item of choice elements: EXCLUSIVE, MULTIPLE or POPUP. A POPUP group's
 * peer is a pop-up list: a closed box showing the selected element that
 * select opens over the screen; its rows follow the elements after every
 * change, and a row chosen in the open list becomes the selection (the
 * ItemStateListener told when it was not selected before).
 */
public class ChoiceGroup extends Item implements Choice {
    private final ChoiceElements elements;

    public ChoiceGroup(String label, int choiceType) {
        this(label, choiceType, new String[0], null);
    }

    public ChoiceGroup(String label, int choiceType, String[] stringElements, Image[] imageElements) {
        super(label);
        if (choiceType != EXCLUSIVE && choiceType != MULTIPLE && choiceType != POPUP) {
            throw new IllegalArgumentException();
        }
        elements = new ChoiceElements(choiceType);
        elements.appendAll(stringElements, imageElements);
        if (choiceType == POPUP && JoeComponent.isStarted()) {
            JoePopUpList popup = new JoePopUpList(JoeMIDP.OWNER_CHOICE_GROUP);
            popup.setListener(new JoeEventListener() {
                public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
                    chosen(code, p1, p3);
                }
            });
            peer = popup;
            changed();
        }
    }

    /** A row chosen in the open pop-up: the selection, told when it is new. */
    private void chosen(int code, int row, int before) {
        if (code != JoePopUpList.VALUE_CHANGED || row < 0 || row >= elements.size()) {
            return;
        }
        elements.setSelectedIndex(row, true);
        if (before == 0 && owner instanceof Form) {
            notifyStateChanged();
        }
    }

    /** The pop-up's rows made again from the elements, and the layout redone. */
    private void changed() {
        JoePopUpList popup = (JoePopUpList) peer;
        if (popup == null) {
            return;
        }
        synchronized (popup) {
            while (popup.size() > 0) {
                popup.delete(popup.size() - 1);
            }
            for (int i = 0; i < elements.size(); i++) {
                popup.insert(i);
                popup.setItemText(i, elements.getString(i));
                popup.setItemImage(i, elements.getImage(i));
            }
            int selected = elements.getSelectedIndex();
            if (selected >= 0) {
                popup.setChecked(selected, true);
            }
        }
        invalidate();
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
        changed();
        return index;
    }

    public void insert(int elementNum, String stringPart, Image imagePart) {
        elements.insert(elementNum, stringPart, imagePart);
        changed();
    }

    public void delete(int elementNum) {
        elements.delete(elementNum);
        changed();
    }

    public void deleteAll() {
        elements.deleteAll();
        changed();
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        elements.set(elementNum, stringPart, imagePart);
        changed();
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
        changed();
    }

    public void setSelectedFlags(boolean[] selectedArray) {
        elements.setSelectedFlags(selectedArray);
        changed();
    }

    public void setFitPolicy(int fitPolicy) {
        elements.setFitPolicy(fitPolicy);
    }

    public int getFitPolicy() {
        return elements.getFitPolicy();
    }

    public void setFont(int elementNum, Font font) {
        elements.setFont(elementNum, font);
        changed();
    }

    public Font getFont(int elementNum) {
        return elements.getFont(elementNum);
    }
}
