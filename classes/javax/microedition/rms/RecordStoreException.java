package javax.microedition.rms;

/**
 * A general failure of a record store.
 */
public class RecordStoreException extends Exception {
    public RecordStoreException() {
        super();
    }

    public RecordStoreException(String message) {
        super(message);
    }
}
