<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>CNovaroDlg</name>
    <message>
        <source>Novaro</source>
        <translation>Novaro</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>tavo::CNovaroDlg</name>
    <message>
        <source>Check for update</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>Found newer version.</source>
        <translation>새 버전을 찾았습니다.</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>다운로드 중...</translation>
    </message>
    <message>
        <source>Waiting...</source>
        <translation>기다리는 중...</translation>
    </message>
    <message>
        <source>Updating...</source>
        <translation>업데이트 중...</translation>
    </message>
    <message>
        <source>Complete to update.</source>
        <translation>업데이트를 완료했습니다.</translation>
    </message>
    <message>
        <source>It&apos;s already latest version.</source>
        <translation>이미 최신 버전입니다.</translation>
    </message>
    <message>
        <source>Failed to update</source>
        <translation>업데이트 실패</translation>
    </message>
    <message>
        <source>Failed to get application information.</source>
        <translation>애플리케이션 정보를 가져오지 못했습니다.</translation>
    </message>
    <message>
        <source>Failed to execute a file.</source>
        <translation>파일을 실행하지 못했습니다.</translation>
    </message>
    <message>
        <source>Failed to find file.</source>
        <translation>파일을 찾지 못했습니다.</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>마침</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Downloading Application...</source>
        <translation>애플리케이션 다운로드 중...</translation>
    </message>
    <message>
        <source>Downloading: %1/%2</source>
        <translation>다운로드 중: %1/%2</translation>
    </message>
    <message>
        <source>Downloaded: %1/%2</source>
        <translation>다운로드 완료: %1/%2</translation>
    </message>
    <message>
        <source>Download Complete.</source>
        <translation>다운로드 완료.</translation>
    </message>
</context>
</TS>
