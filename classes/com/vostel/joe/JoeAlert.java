package com.vostel.joe;

import javax.microedition.lcdui.AlertType;

/**
 * The peer of an alert's body, as large as the screen: from the top an
 * optional ticker, an optional title, then the scrolled content (picture,
 * message, indicator gauge). Up and down scroll the content.
 *
 * <p>The alert owns its title. Its ticker and gauge belong to their own
 * peers: each is a child of one alert at a time, and of no container
 * meanwhile; destroying either takes it out of the alert, destroying the
 * alert lets both go, and they live on.
 *
 * <p>The types, from the toolkit: TYPE_ALARM, TYPE_CONFIRMATION,
 * TYPE_ERROR, TYPE_INFO, TYPE_WARNING, for AlertType's ALARM to WARNING.
 */
public final class JoeAlert extends JoeComponent {
    public static final int TYPE_ALARM = typeAlarm();
    public static final int TYPE_CONFIRMATION = typeConfirmation();
    public static final int TYPE_ERROR = typeError();
    public static final int TYPE_INFO = typeInfo();
    public static final int TYPE_WARNING = typeWarning();

    private JoeTicker ticker;
    private JoeGauge gauge;

    /** An alert with nothing in it for the owner, a JoeMIDP value. */
    public JoeAlert(int owner) {
        super(create(checkStarted(owner)));
    }

    /** The toolkit's type of an alert type, 0 for null or one of the application's. */
    public static int typeOf(AlertType type) {
        if (type == AlertType.ALARM) {
            return TYPE_ALARM;
        }
        if (type == AlertType.CONFIRMATION) {
            return TYPE_CONFIRMATION;
        }
        if (type == AlertType.ERROR) {
            return TYPE_ERROR;
        }
        if (type == AlertType.INFO) {
            return TYPE_INFO;
        }
        if (type == AlertType.WARNING) {
            return TYPE_WARNING;
        }
        return 0;
    }

    /**
     * Gives the alert the toolkit's type of the alert type; null or one of
     * the application's is not sent. Whether the alert took it.
     */
    public synchronized boolean setType(AlertType type) {
        checkAlive();
        int t = typeOf(type);
        return t != 0 && nSetType(t) == 0;
    }

    /** The toolkit's type, 0 until one was set. */
    public synchronized int getType() {
        checkAlive();
        return nGetType();
    }

    /** The title, null for none; OutOfMemoryError when it cannot be held. */
    public synchronized void setTitle(String title) {
        checkAlive();
        if (nSetTitle(title) != 0) {
            throw new OutOfMemoryError();
        }
    }

    /** The message, null for none; OutOfMemoryError when it cannot be held. */
    public synchronized void setString(String text) {
        checkAlive();
        if (nSetMessage(text) != 0) {
            throw new OutOfMemoryError();
        }
    }

    /**
     * The ticker, null for none: IllegalArgumentException for one in a
     * container or another alert, IllegalStateException for a destroyed
     * one, OutOfMemoryError when it cannot be held.
     */
    public synchronized void setTicker(JoeTicker t) {
        checkAlive();
        if (t == ticker) {
            return;
        }
        if (t != null) {
            checkChild(t, t.alert);
        }
        if (nSetTicker(t) != 0) {
            throw new OutOfMemoryError();
        }
        if (ticker != null) {
            ticker.alert = null;
        }
        ticker = t;
        if (t != null) {
            t.alert = this;
        }
    }

    /** The indicator gauge, null for none; as setTicker. */
    public synchronized void setGauge(JoeGauge g) {
        checkAlive();
        if (g == gauge) {
            return;
        }
        if (g != null) {
            checkChild(g, g.alert);
        }
        if (nSetGauge(g) != 0) {
            throw new OutOfMemoryError();
        }
        if (gauge != null) {
            gauge.alert = null;
        }
        gauge = g;
        if (g != null) {
            g.alert = this;
        }
    }

    public synchronized JoeTicker getTicker() {
        return ticker;
    }

    public synchronized JoeGauge getGauge() {
        return gauge;
    }

    /** The picture: an image's handle, NO_HANDLE for none. */
    public synchronized void setImage(int image) {
        checkAlive();
        nSetImage(JoeButton.checkPicture(image));
    }

    /** The picture: an off-screen surface's handle, NO_HANDLE for none. */
    public synchronized void setOffScreen(int surface) {
        checkAlive();
        nSetOffScreen(JoeButton.checkPicture(surface));
    }

    /** The scroll position: how far the content is scrolled up. */
    public synchronized int getViewY() {
        checkAlive();
        return nGetViewY();
    }

    private void checkChild(JoeComponent child, JoeAlert holder) {
        if (child.isDestroyed()) {
            throw new IllegalStateException("child destroyed");
        }
        if (child.getParent() != null || holder != null) {
            throw new IllegalArgumentException("child of another");
        }
    }

    /** A ticker or gauge destroyed while in this alert: the native one left already. */
    synchronized void forget(JoeComponent child) {
        if (child == ticker) {
            ticker.alert = null;
            ticker = null;
        } else if (child == gauge) {
            gauge.alert = null;
            gauge = null;
        }
    }

    protected void destroyHandle(int handle) {
        // The native alert lets its ticker and gauge go as it is destroyed.
        synchronized (this) {
            if (ticker != null) {
                ticker.alert = null;
                ticker = null;
            }
            if (gauge != null) {
                gauge.alert = null;
                gauge = null;
            }
        }
        destroy(handle);
    }

    private static native int typeAlarm();

    private static native int typeConfirmation();

    private static native int typeError();

    private static native int typeInfo();

    private static native int typeWarning();

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native int nSetType(int type);

    private native int nGetType();

    private native int nSetTitle(String title);

    private native int nSetMessage(String text);

    private native int nSetTicker(JoeTicker t);

    private native int nSetGauge(JoeGauge g);

    private native void nSetImage(int image);

    private native void nSetOffScreen(int surface);

    private native int nGetViewY();
}
