package javax.microedition.media;

/** A media operation could not be carried out. */
public class MediaException extends Exception {
    public MediaException() {
        super();
    }

    public MediaException(String reason) {
        super(reason);
    }
}
