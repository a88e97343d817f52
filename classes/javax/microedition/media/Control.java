package javax.microedition.media;

/** An object that controls some function of a player. */
public interface Control {
}
