; DOSPROBE.COM: what a DOS program sees of its drives, for the differential
; tests. Run as "DOSPROBE script output": it reads the script, one command a
; line, and writes what DOS answered to the output file, one fact a line.
;
;   # text            copied to the output (names the case that follows)
;   F mask count pat  find first/next with the attribute mask (two hex
;                     digits), at most count (decimal) entries
;   T path            open for reading and read the bytes (4 KiB at most)
;   V NAME            the environment variable NAME, then T on its value
;
; Every command is copied to the output first. Then:
;   E attr size date time name   one found entry: attr 2 hex digits, size
;                                decimal, date and time 4 hex digits as DOS
;                                packs them, the name to the end of the line
;   D hex                        the bytes read, two hex digits each
;   = value                      the variable's value
;   R code                       the command's end: 0, or the DOS error
;                                (R - for a variable that is not set)
        cpu     8086
        org     100h

SCRIPT_MAX  equ 16384
READ_MAX    equ 4096
OUT_MAX     equ 512

start:
        mov     si, 81h
        call    skip_blanks
        mov     di, in_name
        call    copy_word
        call    skip_blanks
        mov     di, out_name
        call    copy_word
        mov     dx, dta                 ; never the command tail at 80h
        mov     ah, 1Ah
        int     21h

        mov     dx, in_name
        mov     ax, 3D00h
        int     21h
        jc      failed
        mov     bx, ax
        mov     dx, script
        mov     cx, SCRIPT_MAX
        mov     ah, 3Fh
        int     21h
        jc      failed
        add     ax, script
        mov     [script_end], ax
        mov     ah, 3Eh
        int     21h

        mov     dx, out_name
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      failed
        mov     [out_handle], ax

        mov     si, script
.line:  cmp     si, [script_end]
        jae     .done
        mov     di, line
.copy:  cmp     si, [script_end]
        jae     .eol
        lodsb
        cmp     al, 10
        je      .eol
        cmp     al, 13
        je      .copy
        stosb
        jmp     .copy
.eol:   mov     byte [di], 0
        push    si
        call    command
        pop     si
        jmp     .line
.done:  call    flush
        mov     bx, [out_handle]
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed: mov     ax, 4C01h
        int     21h

; One script line in `line`.
command:
        mov     al, [line]
        or      al, al
        jz      .ret
        mov     si, line
        call    put_string
        call    put_eol
        mov     al, [line]
        cmp     al, 'F'
        je      find
        cmp     al, 'T'
        je      type_file
        cmp     al, 'V'
        je      variable
.ret:   ret

; F mask count pattern
find:
        mov     si, line + 1
        call    skip_blanks
        call    parse_hex
        mov     [mask], ax
        call    skip_blanks
        call    parse_dec
        mov     [count], ax
        call    skip_blanks
        mov     dx, si
        mov     cx, [mask]
        mov     ah, 4Eh
        int     21h
.got:   jc      .error
        call    put_entry
        dec     word [count]
        jz      .enough
        mov     ah, 4Fh
        int     21h
        jmp     .got
.enough: xor    ax, ax
.error: jmp     put_result

put_entry:
        mov     al, 'E'
        call    put_char
        call    put_blank
        mov     al, [dta + 15h]
        call    put_hex2
        call    put_blank
        mov     ax, [dta + 1Ah]
        mov     dx, [dta + 1Ch]
        call    put_dec32
        call    put_blank
        mov     ax, [dta + 18h]
        call    put_hex4
        call    put_blank
        mov     ax, [dta + 16h]
        call    put_hex4
        call    put_blank
        mov     si, dta + 1Eh
        mov     cx, 13
.name:  lodsb
        or      al, al
        jz      .end
        call    put_char
        loop    .name
.end:   jmp     put_eol

; T path
type_file:
        mov     si, line + 1
        call    skip_blanks
type_path:                              ; si: the path
        mov     dx, si
        mov     ax, 3D00h
        int     21h
        jc      put_result
        mov     [file_handle], ax
        mov     bx, ax
        mov     dx, data
        mov     cx, READ_MAX
        mov     ah, 3Fh
        int     21h
        pushf
        push    ax
        mov     bx, [file_handle]
        mov     ah, 3Eh
        int     21h
        pop     ax
        popf
        jc      put_result
        mov     cx, ax
        mov     al, 'D'
        call    put_char
        call    put_blank
        mov     si, data
        jcxz    .none
.byte:  lodsb
        push    cx
        call    put_hex2
        pop     cx
        loop    .byte
.none:  call    put_eol
        xor     ax, ax
        jmp     put_result

; V NAME: the value, then the file it names.
variable:
        mov     si, line + 1
        call    skip_blanks
        mov     bx, si                  ; the name
        push    ds
        mov     es, [2Ch]               ; the environment block
        xor     di, di
.var:   cmp     byte [es:di], 0
        je      .unset
        mov     si, bx
.cmp:   lodsb
        or      al, al
        jz      .name_end
        cmp     al, [es:di]
        jne     .skip
        inc     di
        jmp     .cmp
.name_end:
        cmp     byte [es:di], '='
        je      .found
.skip:  cmp     byte [es:di], 0
        je      .next
        inc     di
        jmp     .skip
.next:  inc     di
        jmp     .var
.unset: pop     ds
        push    ds
        pop     es
        mov     al, 'R'
        call    put_char
        call    put_blank
        mov     al, '-'
        call    put_char
        jmp     put_eol
.found: inc     di
        mov     si, value
.val:   mov     al, [es:di]
        mov     [si], al
        inc     si
        inc     di
        or      al, al
        jnz     .val
        pop     ds
        push    ds
        pop     es
        mov     al, '='
        call    put_char
        call    put_blank
        mov     si, value
        call    put_string
        call    put_eol
        mov     si, value
        jmp     type_path

; R and the code in ax, the end of a command.
put_result:
        push    ax
        mov     al, 'R'
        call    put_char
        call    put_blank
        pop     ax
        xor     dx, dx
        call    put_dec32
        jmp     put_eol

skip_blanks:
        cmp     byte [si], ' '
        jne     .ret
        inc     si
        jmp     skip_blanks
.ret:   ret

; A word of the command tail to di, NUL-terminated.
copy_word:
        lodsb
        cmp     al, ' '
        jbe     .end
        stosb
        jmp     copy_word
.end:   dec     si
        mov     byte [di], 0
        ret

parse_hex:
        xor     bx, bx
.dig:   mov     al, [si]
        sub     al, '0'
        jb      .end
        cmp     al, 9
        jbe     .add
        sub     al, 'A' - '0' - 10
        cmp     al, 10
        jb      .end
        cmp     al, 15
        ja      .end
.add:   mov     cl, 4
        shl     bx, cl
        or      bl, al
        inc     si
        jmp     .dig
.end:   mov     ax, bx
        ret

parse_dec:
        xor     bx, bx
.dig:   mov     al, [si]
        sub     al, '0'
        jb      .end
        cmp     al, 9
        ja      .end
        cbw
        push    ax
        mov     ax, 10
        mul     bx
        pop     bx
        add     bx, ax
        inc     si
        jmp     .dig
.end:   mov     ax, bx
        ret

put_blank:
        mov     al, ' '
        jmp     put_char

put_eol:
        mov     al, 13
        call    put_char
        mov     al, 10
        jmp     put_char

put_string:
        lodsb
        or      al, al
        jz      .ret
        call    put_char
        jmp     put_string
.ret:   ret

put_hex4:
        push    ax
        mov     al, ah
        call    put_hex2
        pop     ax
put_hex2:
        push    ax
        mov     cl, 4
        shr     al, cl
        call    put_nibble
        pop     ax
put_nibble:
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     put_char
        add     al, 'A' - '9' - 1
        jmp     put_char

; dx:ax in decimal.
put_dec32:
        mov     di, digits_end
.div:   mov     bx, ax                  ; dx:ax / 10, remainder in cx
        mov     ax, dx
        xor     dx, dx
        mov     cx, 10
        div     cx
        xchg    ax, bx
        div     cx
        mov     cx, dx
        mov     dx, bx
        dec     di
        add     cl, '0'
        mov     [di], cl
        mov     cx, ax
        or      cx, dx
        jnz     .div
.out:   mov     al, [di]
        inc     di
        call    put_char
        cmp     di, digits_end
        jb      .out
        ret

put_char:
        push    bx
        mov     bx, [out_used]
        mov     [out_buf + bx], al
        inc     bx
        mov     [out_used], bx
        cmp     bx, OUT_MAX
        pop     bx
        jb      .ret
        call    flush
.ret:   ret

flush:
        push    ax
        push    bx
        push    cx
        push    dx
        mov     cx, [out_used]
        jcxz    .done
        mov     bx, [out_handle]
        mov     dx, out_buf
        mov     ah, 40h
        int     21h
        mov     word [out_used], 0
.done:  pop     dx
        pop     cx
        pop     bx
        pop     ax
        ret

out_used    dw 0

section .bss
out_handle  resw 1
file_handle resw 1
script_end  resw 1
mask        resw 1
count       resw 1
digits      resb 10
digits_end:
dta         resb 64
in_name     resb 128
out_name    resb 128
line        resb 512
value       resb 512
out_buf     resb OUT_MAX
data        resb READ_MAX
script      resb SCRIPT_MAX
