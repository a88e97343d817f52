package tests.midlet;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.Ticker;
import javax.microedition.lcdui.game.LayerManager;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.midlet.MIDlet;

/**
 * The argument checks and state rules of Command, Ticker, LayerManager,
 * Display and Canvas, one line per case: the case's name and what it gave
 * ("ok ..." or the exception's class). Nothing is shown.
 */
public class DisplayTables extends MIDlet {
    /** One case: run() gives its result text or throws. */
    abstract static class Case {
        final String name;

        Case(String name) {
            this.name = name;
        }

        abstract String run();
    }

    protected void startApp() {
        final Display display = Display.getDisplay(this);
        final Canvas canvas = new Canvas() {
            protected void paint(Graphics g) {
            }
        };
        final Sprite a = sprite();
        final Sprite b = sprite();
        final Sprite c = sprite();
        final LayerManager m = new LayerManager();
        Case[] cases = {
            new Case("Command null label") {
                String run() {
                    return "ok " + new Command(null, Command.OK, 1);
                }
            },
            new Case("Command type 0") {
                String run() {
                    return "ok " + new Command("x", 0, 1);
                }
            },
            new Case("Command type 9") {
                String run() {
                    return "ok " + new Command("x", 9, 1);
                }
            },
            new Case("Command long label null, negative priority") {
                String run() {
                    Command cmd = new Command("short", null, Command.ITEM, -5);
                    return "ok " + cmd.getLabel() + " " + cmd.getLongLabel() + " " + cmd.getCommandType() + " "
                            + cmd.getPriority();
                }
            },
            new Case("Command long label") {
                String run() {
                    Command cmd = new Command("s", "long", Command.SCREEN, 0);
                    return "ok " + cmd.getLongLabel();
                }
            },
            new Case("Ticker null") {
                String run() {
                    return "ok " + new Ticker(null);
                }
            },
            new Case("Ticker setString null keeps the text") {
                String run() {
                    Ticker t = new Ticker("a");
                    try {
                        t.setString(null);
                    } catch (NullPointerException e) {
                        return "NullPointerException, text " + t.getString();
                    }
                    return "ok";
                }
            },
            new Case("addCommand null") {
                String run() {
                    canvas.addCommand(null);
                    return "ok";
                }
            },
            new Case("addCommand twice, removeCommand absent and null") {
                String run() {
                    Command x = new Command("x", Command.OK, 1);
                    canvas.addCommand(x);
                    canvas.addCommand(x);
                    canvas.removeCommand(new Command("y", Command.OK, 1));
                    canvas.removeCommand(null);
                    canvas.removeCommand(x);
                    return "ok";
                }
            },
            new Case("title and ticker") {
                String run() {
                    canvas.setTitle("t");
                    Ticker t = new Ticker("run");
                    canvas.setTicker(t);
                    return "ok " + canvas.getTitle() + " " + (canvas.getTicker() == t) + " shown " + canvas.isShown();
                }
            },
            new Case("size before showing") {
                String run() {
                    return "ok " + canvas.getWidth() + " " + canvas.getHeight();
                }
            },
            new Case("getKeyCode 0") {
                String run() {
                    return "ok " + canvas.getKeyCode(0);
                }
            },
            new Case("getKeyCode FIRE, UP, GAME_A") {
                String run() {
                    return "ok " + canvas.getKeyCode(Canvas.FIRE) + " " + canvas.getKeyCode(Canvas.UP) + " "
                            + canvas.getKeyCode(Canvas.GAME_A);
                }
            },
            new Case("getGameAction 0") {
                String run() {
                    return "ok " + canvas.getGameAction(0);
                }
            },
            new Case("getGameAction 999") {
                String run() {
                    return "ok " + canvas.getGameAction(999);
                }
            },
            new Case("getGameAction NUM5, SELECT, KEY_NUM1") {
                String run() {
                    return "ok " + canvas.getGameAction(Canvas.KEY_NUM5) + " " + canvas.getGameAction(20) + " "
                            + canvas.getGameAction(Canvas.KEY_NUM1);
                }
            },
            new Case("getKeyName 0") {
                String run() {
                    return "ok " + canvas.getKeyName(0);
                }
            },
            new Case("getKeyName POUND") {
                String run() {
                    return "ok " + canvas.getKeyName(Canvas.KEY_POUND);
                }
            },
            new Case("pointer and repeat queries") {
                String run() {
                    return "ok " + canvas.hasPointerEvents() + " " + canvas.hasPointerMotionEvents() + " "
                            + canvas.hasRepeatEvents() + " " + canvas.isDoubleBuffered();
                }
            },
            new Case("getDisplay null") {
                String run() {
                    return "ok " + Display.getDisplay(null);
                }
            },
            new Case("one Display per MIDlet") {
                String run() {
                    return "ok " + (Display.getDisplay(DisplayTables.this) == display);
                }
            },
            new Case("colours 0..5") {
                String run() {
                    StringBuffer s = new StringBuffer("ok");
                    for (int i = 0; i <= 5; i++) {
                        s.append(' ').append(Integer.toHexString(display.getColor(i)));
                    }
                    return s.toString();
                }
            },
            new Case("colour 6") {
                String run() {
                    return "ok " + display.getColor(6);
                }
            },
            new Case("colour -1") {
                String run() {
                    return "ok " + display.getColor(-1);
                }
            },
            new Case("video") {
                String run() {
                    return "ok " + display.isColor() + " " + display.numColors() + " " + display.numAlphaLevels();
                }
            },
            new Case("border styles") {
                String run() {
                    return "ok " + display.getBorderStyle(false) + " " + display.getBorderStyle(true);
                }
            },
            new Case("best image sizes") {
                String run() {
                    return "ok " + display.getBestImageWidth(Display.LIST_ELEMENT) + " "
                            + display.getBestImageHeight(Display.CHOICE_GROUP_ELEMENT) + " "
                            + display.getBestImageWidth(Display.ALERT) + " " + display.getBestImageHeight(Display.ALERT);
                }
            },
            new Case("best image width 0") {
                String run() {
                    return "ok " + display.getBestImageWidth(0);
                }
            },
            new Case("best image height 4") {
                String run() {
                    return "ok " + display.getBestImageHeight(4);
                }
            },
            new Case("vibrate -1") {
                String run() {
                    return "ok " + display.vibrate(-1);
                }
            },
            new Case("vibrate 100, 0") {
                String run() {
                    return "ok " + display.vibrate(100) + " " + display.vibrate(0);
                }
            },
            new Case("flashBacklight -1") {
                String run() {
                    return "ok " + display.flashBacklight(-1);
                }
            },
            new Case("setCurrent(null alert, canvas)") {
                String run() {
                    display.setCurrent(null, canvas);
                    return "ok";
                }
            },
            new Case("setCurrent(alert, null)") {
                String run() {
                    display.setCurrent(new Alert("a"), null);
                    return "ok";
                }
            },
            new Case("setCurrent(alert, alert)") {
                String run() {
                    display.setCurrent(new Alert("a"), new Alert("b"));
                    return "ok";
                }
            },
            new Case("setCurrentItem null") {
                String run() {
                    display.setCurrentItem(null);
                    return "ok";
                }
            },
            new Case("current still none") {
                String run() {
                    return "ok " + display.getCurrent();
                }
            },
            new Case("playSound null display") {
                String run() {
                    return "ok " + AlertType.ERROR.playSound(null);
                }
            },
            new Case("playSound of the five types") {
                String run() {
                    return "ok " + AlertType.ALARM.playSound(display) + " " + AlertType.CONFIRMATION.playSound(display)
                            + " " + AlertType.ERROR.playSound(display) + " " + AlertType.INFO.playSound(display) + " "
                            + AlertType.WARNING.playSound(display);
                }
            },
            new Case("LayerManager append null") {
                String run() {
                    m.append(null);
                    return "ok";
                }
            },
            new Case("LayerManager append a, b, c") {
                String run() {
                    m.append(a);
                    m.append(b);
                    m.append(c);
                    return "ok " + order(m, a, b, c);
                }
            },
            new Case("LayerManager append present a moves it last") {
                String run() {
                    m.append(a);
                    return "ok " + order(m, a, b, c);
                }
            },
            new Case("LayerManager insert present c at 0") {
                String run() {
                    m.insert(c, 0);
                    return "ok " + order(m, a, b, c);
                }
            },
            new Case("LayerManager insert present b at size") {
                String run() {
                    m.insert(b, m.getSize());
                    return "ok " + order(m, a, b, c);
                }
            },
            new Case("LayerManager insert new at size + 1") {
                String run() {
                    m.insert(sprite(), m.getSize() + 1);
                    return "ok";
                }
            },
            new Case("LayerManager insert at -1") {
                String run() {
                    m.insert(sprite(), -1);
                    return "ok";
                }
            },
            new Case("LayerManager insert null") {
                String run() {
                    m.insert(null, 0);
                    return "ok";
                }
            },
            new Case("LayerManager remove b, absent, null") {
                String run() {
                    m.remove(b);
                    m.remove(sprite());
                    try {
                        m.remove(null);
                    } catch (NullPointerException e) {
                        return "NullPointerException after " + order(m, a, b, c);
                    }
                    return "ok";
                }
            },
            new Case("LayerManager getLayerAt size") {
                String run() {
                    return "ok " + m.getLayerAt(m.getSize());
                }
            },
            new Case("LayerManager getLayerAt -1") {
                String run() {
                    return "ok " + m.getLayerAt(-1);
                }
            },
            new Case("LayerManager view window negative width") {
                String run() {
                    m.setViewWindow(0, 0, -1, 5);
                    return "ok";
                }
            },
            new Case("LayerManager paint null") {
                String run() {
                    m.paint(null, 0, 0);
                    return "ok";
                }
            },
        };
        for (int i = 0; i < cases.length; i++) {
            String result;
            try {
                result = cases[i].run();
            } catch (Throwable t) {
                String name = t.getClass().getName();
                result = name.substring(name.lastIndexOf('.') + 1);
            }
            System.out.println(cases[i].name + ": " + result);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static Sprite sprite() {
        return new Sprite(Image.createImage(2, 2));
    }

    /** The layers' letters from index 0 (nearest). */
    static String order(LayerManager m, Sprite a, Sprite b, Sprite c) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < m.getSize(); i++) {
            Object l = m.getLayerAt(i);
            s.append(l == a ? 'a' : l == b ? 'b' : l == c ? 'c' : '?');
        }
        return s.toString();
    }
}
