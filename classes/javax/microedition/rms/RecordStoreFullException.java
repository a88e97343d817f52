package javax.microedition.rms;

/**
 * The store or the storage has no room for the change.
 */
public class RecordStoreFullException extends RecordStoreException {
    public RecordStoreFullException() {
        super();
    }

    public RecordStoreFullException(String message) {
        super(message);
    }
}
