"""Writing files into a folder the user named: each made fresh beside its
final name and renamed over it, relative to the folder's descriptor, never
through a link."""
import os


def open_folder(path):
    """The folder (made if missing) as a descriptor; a link is refused."""
    os.makedirs(path, exist_ok=True)
    return os.open(path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC)


def write_fresh(folder_fd, name, data):
    """`data` (bytes) as `name` in the folder: a reader sees the old file or
    the new one whole, never a part."""
    temporary = ".%s.new" % name
    try:
        os.unlink(temporary, dir_fd=folder_fd)   # left by a writer that was killed
    except FileNotFoundError:
        pass
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC,
                 0o644, dir_fd=folder_fd)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
    finally:
        os.close(fd)
    os.rename(temporary, name, src_dir_fd=folder_fd, dst_dir_fd=folder_fd)
