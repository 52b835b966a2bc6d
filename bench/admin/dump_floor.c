/* The floor of the dump benchmark: the least work a reader of a dBase table can do.
 * One pread per record, nothing checked but what the output needs, stdio buffering.
 *
 *   dump_floor TABLE all             every field of every live record, '|' between them
 *   dump_floor TABLE filter VALUE    records whose CATEGORIE is VALUE: NOM and PRENOM
 *   dump_floor TABLE sort            every live record's NOM and PRENOM, sorted by NOM bytes
 */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* One column, filled from its 32-byte descriptor in the table header. The name is 11 bytes from
   the file plus a zero that main adds; the offset counts from the start of the record. */
struct field {
  char name[12];
  int offset, size;
};

static struct field fields[256];
static int field_count;

/* A missing name ends the program with status 2, so callers use the index unchecked. */
static int find(const char* name) {
  for (int i = 0; i < field_count; ++i)
    if (strcmp(fields[i].name, name) == 0) return i;
  fprintf(stderr, "dump_floor: no field %s\n", name);
  exit(2);
}

static int trimmed(const unsigned char* p, int size) {
  while (size > 0 && p[size - 1] == ' ') --size;
  return size;
}

static void put(const unsigned char* record, int f) {
  fwrite(record + fields[f].offset, 1, (size_t)trimmed(record + fields[f].offset, fields[f].size), stdout);
}

/* The bytes are copied because the next pread overwrites the shared record buffer. They carry no
   terminator, so the sizes must go with them. */
struct row {
  unsigned char* nom;
  int nom_size;
  unsigned char* prenom;
  int prenom_size;
};

/* Compares the common length as unsigned bytes, then puts the shorter name first: DURAND against
   DURANDAL compares 6 equal bytes, then 6 - 8 = -2. Rows with equal names come out in no fixed
   order. */
static int compare(const void* a, const void* b) {
  const struct row* x = a;
  const struct row* y = b;
  int n = x->nom_size < y->nom_size ? x->nom_size : y->nom_size;
  int c = memcmp(x->nom, y->nom, (size_t)n);
  return c ? c : x->nom_size - y->nom_size;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: dump_floor TABLE all|filter VALUE|sort\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  unsigned char header[32];
  if (fd < 0 || pread(fd, header, 32, 0) != 32) {
    perror(argv[1]);
    return 2;
  }
  /* The count is little-endian: A0 86 01 00 is 100000. The cast keeps the top byte's shift out of
     a signed int. */
  uint32_t records = header[4] | header[5] << 8 | header[6] << 16 | (uint32_t)header[7] << 24;
  int header_size = header[8] | header[9] << 8;
  int record_size = header[10] | header[11] << 8;
  unsigned char* descriptors = malloc((size_t)header_size);
  if (pread(fd, descriptors, (size_t)header_size, 0) != header_size) return 2;
  /* Offsets start at 1 because byte 0 of a record is its deletion mark; fields of 30 and 20 bytes
     would sit at 1 and 31. A 0x0D byte ends the descriptors. */
  for (int at = 32, offset = 1; at + 32 <= header_size && descriptors[at] != 0x0D && field_count < 256; at += 32) {
    memcpy(fields[field_count].name, descriptors + at, 11);
    fields[field_count].name[11] = 0;
    fields[field_count].offset = offset;
    fields[field_count].size = descriptors[at + 16];
    offset += fields[field_count].size;
    ++field_count;
  }
  static char out[1 << 16];
  setvbuf(stdout, out, _IOFBF, sizeof out);
  unsigned char* record = malloc((size_t)record_size);
  const char* mode = argv[2];
  int nom = find("NOM"), prenom = find("PRENOM"), categorie = find("CATEGORIE");

  if (strcmp(mode, "sort") == 0) {
    struct row* rows = malloc(sizeof(struct row) * (records ? records : 1));
    size_t n = 0;
    for (uint32_t r = 0; r < records; ++r) {
      /* The cast makes the product an off_t rather than a 32-bit number. A short read ends the
         loop, and the rows gathered so far are still sorted and printed. */
      if (pread(fd, record, (size_t)record_size, header_size + (off_t)r * record_size) != record_size) break;
      if (record[0] == '*') continue;
      struct row* w = &rows[n++];
      w->nom_size = trimmed(record + fields[nom].offset, fields[nom].size);
      /* The extra byte keeps the request above zero when the field is blank. */
      w->nom = malloc((size_t)w->nom_size + 1);
      memcpy(w->nom, record + fields[nom].offset, (size_t)w->nom_size);
      w->prenom_size = trimmed(record + fields[prenom].offset, fields[prenom].size);
      w->prenom = malloc((size_t)w->prenom_size + 1);
      memcpy(w->prenom, record + fields[prenom].offset, (size_t)w->prenom_size);
    }
    qsort(rows, n, sizeof *rows, compare);
    for (size_t i = 0; i < n; ++i) {
      fwrite(rows[i].nom, 1, (size_t)rows[i].nom_size, stdout);
      putchar('|');
      fwrite(rows[i].prenom, 1, (size_t)rows[i].prenom_size, stdout);
      putchar('\n');
    }
    return 0;
  }

  char value[256];
  int filter = strcmp(mode, "filter") == 0;
  if (filter) {
    /* A value longer than the field could not match. The check also bounds the copy below, since a
       field size comes from one byte and is at most 255. */
    if (argc < 4 || (int)strlen(argv[3]) > fields[categorie].size) return 2;
    /* Padding with spaces as the table does lets each record be compared over the full field
       width, without trimming. */
    memset(value, ' ', sizeof value);
    memcpy(value, argv[3], strlen(argv[3]));
  }
  for (uint32_t r = 0; r < records; ++r) {
    if (pread(fd, record, (size_t)record_size, header_size + (off_t)r * record_size) != record_size) break;
    if (record[0] == '*') continue;
    if (filter) {
      if (memcmp(record + fields[categorie].offset, value, (size_t)fields[categorie].size) != 0) continue;
      put(record, nom);
      putchar('|');
      put(record, prenom);
    } else {
      for (int f = 0; f < field_count; ++f) {
        if (f) putchar('|');
        put(record, f);
      }
    }
    putchar('\n');
  }
  /* Output still in the buffer may fail to be written only here, so the flush decides the exit
     status. */
  return fflush(stdout) == 0 ? 0 : 1;
}
