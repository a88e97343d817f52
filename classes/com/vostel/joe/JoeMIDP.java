package com.vostel.joe;

/**
 * The owner values a peer passes to its component's create, one for each
 * screen, item or part of a screen that owns a component. They come from
 * the toolkit, so that both sides use the same values; their natives, in
 * the order of the method table: alertIndicator, permissionDialog, textBox,
 * customItem, spacer, imageItem, alert, label, title, ticker, popup,
 * commandMenu, formBody, list, gauge, choiceGroup, dateField, stringItem,
 * textField (the OWNER_* of the same names).
 */
public final class JoeMIDP {
    public static final int OWNER_ALERT_INDICATOR = alertIndicator();
    public static final int OWNER_PERMISSION_DIALOG = permissionDialog();
    public static final int OWNER_TEXT_BOX = textBox();
    public static final int OWNER_CUSTOM_ITEM = customItem();
    public static final int OWNER_SPACER = spacer();
    public static final int OWNER_IMAGE_ITEM = imageItem();
    public static final int OWNER_ALERT = alert();
    public static final int OWNER_LABEL = label();
    public static final int OWNER_TITLE = title();
    public static final int OWNER_TICKER = ticker();
    public static final int OWNER_POPUP = popup();
    public static final int OWNER_COMMAND_MENU = commandMenu();
    public static final int OWNER_FORM_BODY = formBody();
    public static final int OWNER_LIST = list();
    public static final int OWNER_GAUGE = gauge();
    public static final int OWNER_CHOICE_GROUP = choiceGroup();
    public static final int OWNER_DATE_FIELD = dateField();
    public static final int OWNER_STRING_ITEM = stringItem();
    public static final int OWNER_TEXT_FIELD = textField();

    private JoeMIDP() {
    }

    private static native int alertIndicator();

    private static native int permissionDialog();

    private static native int textBox();

    private static native int customItem();

    private static native int spacer();

    private static native int imageItem();

    private static native int alert();

    private static native int label();

    private static native int title();

    private static native int ticker();

    private static native int popup();

    private static native int commandMenu();

    private static native int formBody();

    private static native int list();

    private static native int gauge();

    private static native int choiceGroup();

    private static native int dateField();

    private static native int stringItem();

    private static native int textField();
}
