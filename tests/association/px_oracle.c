/* Test oracle over Debian's pxlib: writes Paradox fixtures and prints what pxlib reads from a
 * table, one "NAME=value" line per field, so the engine's tests can compare both ways.
 *   px_oracle write FILE        the typed fixture (three records, one of them all NULL)
 *   px_oracle write-many FILE N N records of (NOM alpha 40, NUM long = record number)
 *   px_oracle write-bcd FILE    five records of one BCD field with 2 decimals
 *   px_oracle write-alpha FILE CODEPAGE FIELDS WIDTH COUNT HEX...
 *                               COUNT records of FIELDS alpha fields F1.. of WIDTH bytes, the
 *                               header naming CODEPAGE; F1 of record r holds the bytes of the
 *                               (r mod n)-th HEX, the other fields "r.k"
 *   px_oracle dump FILE         count=N, then "rec I" and its fields
 * Alpha values are printed as hex bytes (code page 1252 as stored), dates "Y-m-d", times in
 * milliseconds, timestamps "Y-m-d H:i:s". */
#include <paradox.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static pxfield_t* fields_of(pxdoc_t* doc, const char** names, const char* types, const int* lens, int n) {
  pxfield_t* f = (pxfield_t*)doc->malloc(doc, n * sizeof(pxfield_t), "fields");
  for (int i = 0; i < n; ++i) {
    f[i].px_fname = PX_strdup(doc, names[i]);
    f[i].px_ftype = types[i];
    f[i].px_flen = lens[i];
    f[i].px_fdc = 0;
  }
  return f;
}

static long day_number(int y, int m, int d) { return PX_GregorianToSdn(y, m, d) - 1721425; }

static int write_typed(const char* path) {
  static const char* names[] = {"NOM", "VILLE", "AGE", "COMPTE", "POIDS", "MONTANT", "NE", "ACTIF", "HEURE", "QUAND"};
  static const char types[] = {pxfAlpha, pxfAlpha, pxfShort, pxfLong, pxfNumber, pxfCurrency, pxfDate, pxfLogical,
                               pxfTime, pxfTimestamp};
  static const int lens[] = {20, 30, 2, 4, 8, 8, 4, 1, 4, 8};
  const int n = 10;
  pxdoc_t* doc = PX_new();
  if (PX_create_file(doc, fields_of(doc, names, types, lens, n), n, path, pxfFileTypNonIndexDB) < 0) return 1;
  PX_set_parameter(doc, "codepage", "1252");
  int size = 0;
  for (int i = 0; i < n; ++i) size += lens[i];
  char* rec = (char*)calloc(1, size);
  for (int r = 0; r < 3; ++r) {
    memset(rec, 0, size);
    if (r < 2) {
      char* p = rec;
      PX_put_data_alpha(doc, p, 20, r == 0 ? "H\xe9l\xe8ne" : "Dupont");
      p += 20;
      PX_put_data_alpha(doc, p, 30, r == 0 ? "Besan\xe7on" : "Paris");
      p += 30;
      PX_put_data_short(doc, p, 2, r == 0 ? 42 : -7);
      p += 2;
      PX_put_data_long(doc, p, 4, r == 0 ? 123456 : -1000000);
      p += 4;
      PX_put_data_double(doc, p, 8, r == 0 ? 62.8575 : -0.5);
      p += 8;
      PX_put_data_double(doc, p, 8, r == 0 ? 1234.5 : 0.0);
      p += 8;
      PX_put_data_long(doc, p, 4, r == 0 ? day_number(2026, 3, 15) : day_number(1899, 12, 30));
      p += 4;
      PX_put_data_byte(doc, p, 1, r == 0 ? 1 : 0);
      p += 1;
      PX_put_data_long(doc, p, 4, r == 0 ? (10 * 3600 + 20 * 60 + 30) * 1000 : 0);
      p += 4;
      PX_put_data_double(doc, p, 8, ((double)day_number(2026, 3, 15) * 86400.0 + 10 * 3600 + 20 * 60 + 30) * 1000.0);
    }
    if (PX_put_record(doc, rec) < 0) return 1;
  }
  free(rec);
  PX_close(doc);
  PX_delete(doc);
  return 0;
}

static int write_many(const char* path, int count) {
  static const char* names[] = {"NOM", "NUM"};
  static const char types[] = {pxfAlpha, pxfLong};
  static const int lens[] = {40, 4};
  pxdoc_t* doc = PX_new();
  if (PX_create_file(doc, fields_of(doc, names, types, lens, 2), 2, path, pxfFileTypNonIndexDB) < 0) return 1;
  char rec[44];
  for (int r = 0; r < count; ++r) {
    char text[41];
    memset(rec, 0, sizeof rec);
    snprintf(text, sizeof text, "Membre %d", r + 1);
    PX_put_data_alpha(doc, rec, 40, text);
    PX_put_data_long(doc, rec + 40, 4, r + 1);
    if (PX_put_record(doc, rec) < 0) return 1;
  }
  PX_close(doc);
  PX_delete(doc);
  return 0;
}

static int write_bcd(const char* path) {
  static const char* names[] = {"MONTANT"};
  static const char types[] = {pxfBCD};
  static const int lens[] = {17};
  static const char* values[] = {"12.34", "-12.34", "0", "123456789.5", "-0.01"};
  pxdoc_t* doc = PX_new();
  pxfield_t* fields = fields_of(doc, names, types, lens, 1);
  fields[0].px_fdc = 2;  /* pxlib stores the decimal places from here, the record size from px_flen */
  if (PX_create_file(doc, fields, 1, path, pxfFileTypNonIndexDB) < 0) return 1;
  char rec[17];
  for (int r = 0; r < 5; ++r) {
    memset(rec, 0, sizeof rec);
    PX_put_data_bcd(doc, rec, 2, (char*)values[r]);
    if (PX_put_record(doc, rec) < 0) return 1;
  }
  PX_close(doc);
  PX_delete(doc);
  return 0;
}

static int write_alpha(const char* path, const char* codepage, int n, int width, int count, char** hex, int nhex) {
  pxdoc_t* doc = PX_new();
  pxfield_t* f = (pxfield_t*)doc->malloc(doc, n * sizeof(pxfield_t), "fields");
  for (int i = 0; i < n; ++i) {
    char name[16];
    snprintf(name, sizeof name, "F%d", i + 1);
    f[i].px_fname = PX_strdup(doc, name);
    f[i].px_ftype = pxfAlpha;
    f[i].px_flen = width;
    f[i].px_fdc = 0;
  }
  if (PX_create_file(doc, f, n, path, pxfFileTypNonIndexDB) < 0) return 1;
  /* pxlib writes the code page it was created with into the header when it closes */
  doc->px_head->px_doscodepage = atoi(codepage);
  char* rec = (char*)calloc(1, (size_t)n * width);
  for (int r = 0; r < count; ++r) {
    memset(rec, 0, (size_t)n * width);
    const char* h = hex[r % nhex];
    for (int k = 0; h[2 * k] && h[2 * k + 1] && k < width; ++k) {
      unsigned v = 0;
      sscanf(h + 2 * k, "%2x", &v);
      rec[k] = (char)v;
    }
    for (int i = 1; i < n; ++i) {
      char text[32];
      snprintf(text, sizeof text, "%d.%d", r + 1, i + 1);
      PX_put_data_alpha(doc, rec + (size_t)i * width, width, text);
    }
    if (PX_put_record(doc, rec) < 0) return 1;
  }
  free(rec);
  PX_close(doc);
  PX_delete(doc);
  return 0;
}

static int dump(const char* path) {
  pxdoc_t* doc = PX_new();
  if (PX_open_file(doc, path) < 0) return 1;
  int records = PX_get_num_records(doc);
  int n = PX_get_num_fields(doc);
  pxfield_t* f = PX_get_fields(doc);
  printf("count=%d\n", records);
  for (int r = 0; r < records; ++r) {
    pxval_t** v = PX_retrieve_record(doc, r);
    if (!v) return 1;
    printf("rec %d\n", r);
    for (int i = 0; i < n; ++i) {
      printf("%s=", f[i].px_fname);
      if (v[i]->isnull) {
        printf("NULL\n");
      } else {
        switch (f[i].px_ftype) {
          case pxfAlpha:
          case pxfBytes:
            for (int k = 0; k < v[i]->value.str.len && (f[i].px_ftype == pxfBytes || v[i]->value.str.val[k]); ++k)
              printf("%02x", (unsigned char)v[i]->value.str.val[k]);
            printf("\n");
            break;
          case pxfDate: {
            char* s = PX_date2string(doc, v[i]->value.lval, "Y-m-d");
            printf("%s\n", s ? s : "?");
            break;
          }
          case pxfTimestamp: {
            char* s = PX_timestamp2string(doc, v[i]->value.dval, "Y-m-d H:i:s");
            printf("%s\n", s ? s : "?");
            break;
          }
          case pxfBCD: printf("%s\n", v[i]->value.str.val); break;
          case pxfNumber:
          case pxfCurrency: printf("%.10g\n", v[i]->value.dval); break;
          default: printf("%ld\n", v[i]->value.lval); break;
        }
      }
    }
  }
  PX_close(doc);
  PX_delete(doc);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "write") == 0) return write_typed(argv[2]);
  if (argc >= 4 && strcmp(argv[1], "write-many") == 0) return write_many(argv[2], atoi(argv[3]));
  if (argc >= 3 && strcmp(argv[1], "write-bcd") == 0) return write_bcd(argv[2]);
  if (argc >= 3 && strcmp(argv[1], "dump") == 0) return dump(argv[2]);
  if (argc >= 8 && strcmp(argv[1], "write-alpha") == 0)
    return write_alpha(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), argv + 7, argc - 7);
  fprintf(stderr, "usage: px_oracle write|write-many|write-bcd|write-alpha|dump FILE ...\n");
  return 2;
}
