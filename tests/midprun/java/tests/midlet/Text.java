package tests.midlet;

import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/**
 * Fonts and text through the Java API: metrics and widths of the fonts,
 * the exceptions (and messages) of the checks, hashes of text drawn at
 * every anchor, and a picture of drawn text as rows of characters. The
 * numbers are the text layer's, so each layer has its own golden. Prints
 * one line per check and destroys itself.
 */
public class Text extends MIDlet {
    private static final int[] ANCHORS = {Graphics.TOP | Graphics.LEFT, Graphics.TOP | Graphics.HCENTER,
        Graphics.TOP | Graphics.RIGHT, Graphics.BASELINE | Graphics.LEFT, Graphics.BASELINE | Graphics.HCENTER,
        Graphics.BASELINE | Graphics.RIGHT, Graphics.BOTTOM | Graphics.LEFT, Graphics.BOTTOM | Graphics.HCENTER,
        Graphics.BOTTOM | Graphics.RIGHT};
    private static final String SAMPLE = "Ag\u00e9 Wy!";

    protected void startApp() {
        try {
            fonts();
            widths();
            checks();
            anchors();
            picture();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private static String describe(Font f) {
        return "face " + f.getFace() + " style " + f.getStyle() + " size " + f.getSize() + " height " + f.getHeight()
                + " baseline " + f.getBaselinePosition() + (f.isPlain() ? " plain" : "") + (f.isBold() ? " bold" : "")
                + (f.isItalic() ? " italic" : "") + (f.isUnderlined() ? " underlined" : "");
    }

    private void fonts() {
        Font d = Font.getDefaultFont();
        System.out.println("default: " + describe(d));
        System.out.println("static and input text fonts are the default: "
                + (Font.getFont(Font.FONT_STATIC_TEXT) == d && Font.getFont(Font.FONT_INPUT_TEXT) == d));
        int[] faces = {Font.FACE_SYSTEM, Font.FACE_MONOSPACE, Font.FACE_PROPORTIONAL};
        int[] sizes = {Font.SIZE_SMALL, Font.SIZE_MEDIUM, Font.SIZE_LARGE};
        int[] styles = {Font.STYLE_PLAIN, Font.STYLE_BOLD | Font.STYLE_ITALIC, Font.STYLE_UNDERLINED};
        for (int i = 0; i < faces.length; i++) {
            for (int j = 0; j < sizes.length; j++) {
                Font f = Font.getFont(faces[i], styles[(i + j) % styles.length], sizes[j]);
                System.out.println("font: " + describe(f) + ", cached "
                        + (f == Font.getFont(faces[i], styles[(i + j) % styles.length], sizes[j])));
            }
        }
        int[][] bad = {{1, 0, 0}, {96, 0, 0}, {0, 8, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 24}, {-32, 0, 0}};
        for (int i = 0; i < bad.length; i++) {
            final int[] b = bad[i];
            Expect.expect("getFont(" + b[0] + ", " + b[1] + ", " + b[2] + ")", new Runnable() {
                public void run() {
                    Font.getFont(b[0], b[1], b[2]);
                }
            });
        }
        final int[] specifiers = {2, -1};
        for (int i = 0; i < specifiers.length; i++) {
            final int s = specifiers[i];
            Expect.expect("getFont(" + s + ")", new Runnable() {
                public void run() {
                    Font.getFont(s);
                }
            });
        }
    }

    private void widths() {
        Font f = Font.getDefaultFont();
        StringBuffer b = new StringBuffer("widths:");
        for (int i = 0; i < SAMPLE.length(); i++) {
            b.append(' ').append(f.charWidth(SAMPLE.charAt(i)));
        }
        System.out.println(b.toString());
        char[] chars = SAMPLE.toCharArray();
        System.out.println("string " + f.stringWidth(SAMPLE) + " substring(2, 3) " + f.substringWidth(SAMPLE, 2, 3)
                + " chars(1, 4) " + f.charsWidth(chars, 1, 4) + " chars at the end " + f.charsWidth(chars, chars.length, 0)
                + " empty " + f.stringWidth(""));
        System.out.println("bold is as wide: "
                + (Font.getFont(Font.FACE_SYSTEM, Font.STYLE_BOLD, Font.SIZE_LARGE).stringWidth(SAMPLE) == f.stringWidth(SAMPLE)));
    }

    private void checks() {
        final Font f = Font.getDefaultFont();
        final char[] abc = {'a', 'b', 'c'};
        Expect.expect("charsWidth(null, 0, 0)", new Runnable() {
            public void run() {
                f.charsWidth(null, 0, 0);
            }
        });
        Expect.expect("charsWidth(abc, -1, 1)", new Runnable() {
            public void run() {
                f.charsWidth(abc, -1, 1);
            }
        });
        Expect.expect("charsWidth(abc, 1, 3)", new Runnable() {
            public void run() {
                f.charsWidth(abc, 1, 3);
            }
        });
        Expect.expect("substringWidth(\"abc\", 0, -1)", new Runnable() {
            public void run() {
                f.substringWidth("abc", 0, -1);
            }
        });
        Expect.expect("substringWidth(\"abc\", 4, 0)", new Runnable() {
            public void run() {
                f.substringWidth("abc", 4, 0);
            }
        });
        Expect.expect("substringWidth(null, 0, 0)", new Runnable() {
            public void run() {
                f.substringWidth(null, 0, 0);
            }
        });
        Expect.expect("stringWidth(null)", new Runnable() {
            public void run() {
                f.stringWidth(null);
            }
        });
        final Graphics g = Image.createImage(8, 8).getGraphics();
        Expect.expect("drawString(null)", new Runnable() {
            public void run() {
                g.drawString(null, 0, 0, Graphics.TOP | Graphics.LEFT);
            }
        });
        Expect.expect("drawString anchor VCENTER|LEFT", new Runnable() {
            public void run() {
                g.drawString("a", 0, 0, Graphics.VCENTER | Graphics.LEFT);
            }
        });
        Expect.expect("drawString anchor TOP|VCENTER|LEFT", new Runnable() {
            public void run() {
                g.drawString("a", 0, 0, Graphics.TOP | Graphics.VCENTER | Graphics.LEFT);
            }
        });
        Expect.expect("drawSubstring(\"abc\", 2, 2)", new Runnable() {
            public void run() {
                g.drawSubstring("abc", 2, 2, 0, 0, Graphics.TOP | Graphics.LEFT);
            }
        });
        Expect.expect("drawSubstring(\"abc\", 3, 0) anchor TOP", new Runnable() {
            public void run() {
                g.drawSubstring("abc", 3, 0, 0, 0, Graphics.TOP);
            }
        });
        Expect.expect("drawChars(abc, -1, 1) anchor TOP", new Runnable() {
            public void run() {
                g.drawChars(abc, -1, 1, 0, 0, Graphics.TOP);
            }
        });
        Expect.expect("drawChars(abc, 2, 2)", new Runnable() {
            public void run() {
                g.drawChars(abc, 2, 2, 0, 0, Graphics.TOP | Graphics.LEFT);
            }
        });
        Expect.expect("drawChar anchor BASELINE|BOTTOM|LEFT", new Runnable() {
            public void run() {
                g.drawChar('a', 0, 0, Graphics.BASELINE | Graphics.BOTTOM | Graphics.LEFT);
            }
        });
    }

    private static int hash(Image image) {
        int[] p = new int[image.getWidth() * image.getHeight()];
        image.getRGB(p, 0, image.getWidth(), 0, 0, image.getWidth(), image.getHeight());
        int h = 17;
        for (int i = 0; i < p.length; i++) {
            h = h * 31 + p[i];
        }
        return h;
    }

    private static String hex(int v) {
        String s = Integer.toHexString(v);
        while (s.length() < 8) {
            s = "0" + s;
        }
        return s;
    }

    // The sample at each anchor, under a translation and a clip that cuts
    // the last anchors' text; and each text call drawing it.
    private void anchors() {
        for (int a = 0; a < ANCHORS.length; a++) {
            Image image = Image.createImage(96, 48);
            Graphics g = image.getGraphics();
            g.translate(5, -3);
            g.setClip(-5, 3, 96 - a * 4, 48);
            g.setColor(0x2050A0);
            g.drawString(SAMPLE, 43, 27, ANCHORS[a]);
            System.out.println("anchor " + ANCHORS[a] + " " + hex(hash(image)));
        }
        char[] chars = ("<" + SAMPLE + ">").toCharArray();
        for (int call = 0; call < 3; call++) {
            Image image = Image.createImage(96, 24);
            Graphics g = image.getGraphics();
            g.setColor(0x102030);
            if (call == 0) {
                g.drawString(SAMPLE, 48, 0, Graphics.TOP | Graphics.HCENTER);
            } else if (call == 1) {
                g.drawSubstring("<" + SAMPLE + ">", 1, SAMPLE.length(), 48, 0, Graphics.TOP | Graphics.HCENTER);
            } else {
                g.drawChars(chars, 1, SAMPLE.length(), 48, 0, Graphics.TOP | Graphics.HCENTER);
            }
            System.out.println("call " + call + " " + hex(hash(image)));
        }
    }

    // Text as the screen would show it: one character a pixel, '#' inked.
    private void picture() {
        Font f = Font.getDefaultFont();
        String text = "Hi, \u00e9!";
        int w = f.stringWidth(text) + 2;
        int h = f.getHeight() + 2;
        Image image = Image.createImage(w, h);
        Graphics g = image.getGraphics();
        g.setColor(0);
        g.drawString(text, 1, 1 + f.getBaselinePosition(), Graphics.BASELINE | Graphics.LEFT);
        int[] p = new int[w * h];
        image.getRGB(p, 0, w, 0, 0, w, h);
        System.out.println("picture " + w + "x" + h);
        for (int y = 0; y < h; y++) {
            StringBuffer row = new StringBuffer();
            for (int x = 0; x < w; x++) {
                row.append((p[y * w + x] & 0xFFFFFF) == 0 ? '#' : '.');
            }
            System.out.println(row.toString());
        }
    }
}
